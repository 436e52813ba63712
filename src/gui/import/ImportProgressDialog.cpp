#include "gui/import/ImportProgressDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The bar counts thousandths of all rows: the rows of a large warehouse do not fit its range.
constexpr int barRange = 1000;
} // namespace

ImportProgressDialog::ImportProgressDialog(QWidget *parent, std::chrono::milliseconds delay)
    : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setObjectName(QStringLiteral("ImportProgress"));
    m_dialog->setWindowTitle(QObject::tr("Преобразование таблиц"));
    m_dialog->setAccessibleName(m_dialog->windowTitle());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(static_cast<int>(delay.count()));
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // The dialog's own button gets the text: a button of ours would bring a second Escape shortcut
    // beside the dialog's first one, and two of them cancel each other out.
    m_dialog->setCancelButtonText(QObject::tr("Отмена"));
    if (auto *cancel = m_dialog->findChild<QPushButton *>()) {
        cancel->setObjectName(QStringLiteral("ImportCancel"));
        cancel->setAccessibleName(cancel->text());
    }
    if (auto *bar = m_dialog->findChild<QProgressBar *>())
        bar->setAccessibleName(QObject::tr("Ход преобразования"));
    m_dialog->setRange(0, barRange);
    m_dialog->setValue(0);
}

ImportProgressDialog::~ImportProgressDialog()
{
    delete m_dialog;
}

bool ImportProgressDialog::report(const ImportStep &step)
{
    if (!m_dialog)
        return false;
    m_dialog->setLabelText(QObject::tr("Таблица «%1» (%2 из %3):\nзаписей %4 из %5")
                               .arg(QFileInfo(step.file).fileName(), QString::number(step.table), QString::number(step.tables),
                                    QString::number(step.rowsDone), QString::number(step.rows)));
    const qint64 all = std::max<qint64>(step.allRows, 1);
    m_dialog->setValue(static_cast<int>(step.allRowsDone * barRange / all));
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}
