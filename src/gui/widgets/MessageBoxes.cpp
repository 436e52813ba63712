/*
 * Shows modal message boxes under one title and turns exceptions that leave a handler into an
 * error box. A NormalCursor in each box method covers a caller's wait cursor with an arrow until
 * the box returns.
 */
#include "gui/widgets/MessageBoxes.h"

#include "storage/Failure.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString title()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Zarvo") : name;
}

// A box waits for the user, not for the tables: it has the normal cursor even while a handler
// that shows the wait cursor asks it.
class NormalCursor {
public:
    // Remembered here so that the destructor pops just the cursor pushed by this object; with no
    // override in force the stack is left alone.
    NormalCursor() : m_overridden(QApplication::overrideCursor() != nullptr)
    {
        if (m_overridden)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (m_overridden)
            QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;

private:
    bool m_overridden;
};
} // namespace

void QtMessageBoxes::inform(const QString &text)
{
    const NormalCursor cursor;
    QMessageBox::information(m_parent, title(), text, QMessageBox::Ok);
}

void QtMessageBoxes::error(const QString &text)
{
    const NormalCursor cursor;
    QMessageBox::critical(m_parent, title(), text, QMessageBox::Ok);
}

bool QtMessageBoxes::confirm(const QString &text, Buttons buttons)
{
    const NormalCursor cursor;
    // The affirmative button is the default, so Enter gives true; Escape counts as No or Cancel
    // and gives false.
    if (buttons == Buttons::YesNo)
        return QMessageBox::question(m_parent, title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::Yes;
    return QMessageBox::question(m_parent, title(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}

bool runGuarded(MessageBoxes &boxes, const std::function<void()> &handler)
{
    // Failure comes first so that its own message is shown; a thrown object that matches neither
    // clause passes on to the caller.
    try {
        handler();
        return true;
    } catch (const Failure &failure) {
        boxes.error(failure.message());
    } catch (const std::exception &exception) {
        boxes.error(QString::fromLocal8Bit(exception.what()));
    }
    return false;
}
