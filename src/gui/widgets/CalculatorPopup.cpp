/*
 * Drops down a calculator whose buttons and keyboard both end in press(), which maps a key's text
 * to a call on m_calculator and then redraws the display. "OK" sends the result out through
 * accepted(), and what becomes of it is up to the receiver.
 */
#include "gui/widgets/CalculatorPopup.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CalculatorPopup::CalculatorPopup(QWidget *parent) : QFrame(parent, Qt::Popup), m_display(new QLabel(this))
{
    setObjectName(QStringLiteral("CalculatorPopup"));
    setAccessibleName(tr("Калькулятор"));
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    m_display->setObjectName(QStringLiteral("CalculatorDisplay"));
    m_display->setAccessibleName(tr("Результат"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::Panel);
    m_display->setFrameShadow(QFrame::Sunken);
    m_display->setMinimumWidth(150);

    // These texts are both the captions and the arguments of press(), so a changed caption needs
    // its branch there changed too; a text without a branch only redraws the display.
    static const char *const keys[5][4] = {
        {"C", "←", "±", "/"}, {"7", "8", "9", "*"}, {"4", "5", "6", "-"}, {"1", "2", "3", "+"}, {"0", ",", "=", "OK"},
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The arrow and the plus-minus sign take several bytes in UTF-8, so the texts are
            // decoded as such.
            const QString key = QString::fromUtf8(keys[row][column]);
            auto *button = new QToolButton(this);
            button->setText(key);
            button->setFocusPolicy(Qt::NoFocus); // the keyboard works on the calculator itself
            button->setMinimumSize(34, 26);
            connect(button, &QToolButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(button, row, column);
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_display);
    layout->addLayout(grid);
    refresh();
}

// setValue() also drops a pending operation and an error, so nothing of an earlier use remains.
void CalculatorPopup::start(double value)
{
    m_calculator.setValue(value);
    refresh();
}

QString CalculatorPopup::displayText() const
{
    return m_display->text();
}

void CalculatorPopup::press(const QString &key)
{
    if (key.size() == 1 && key.at(0).isDigit()) {
        m_calculator.digit(key.at(0).digitValue());
    } else if (key == QLatin1String(",") || key == QLatin1String(".")) {
        m_calculator.separator();
    } else if (key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("*") || key == QLatin1String("/")) {
        m_calculator.operation(key.at(0));
    } else if (key == QLatin1String("=")) {
        m_calculator.equals();
    } else if (key == QLatin1String("C")) {
        m_calculator.clear();
    } else if (key == QStringLiteral("←")) {
        m_calculator.backspace();
    } else if (key == QStringLiteral("±")) {
        m_calculator.negate();
    } else if (key == QLatin1String("OK")) {
        // The result is worked out before the error is tested, since this very step can fail: 5 /
        // 0 OK shows the error text and emits nothing. The display is redrawn before the signal,
        // so receivers find it up to date.
        const double result = m_calculator.result();
        refresh();
        if (!m_calculator.hasError())
            emit accepted(result);
        return;
    }
    refresh();
}

void CalculatorPopup::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // These keys are told by their code, because their text is a control character or empty and
    // would match no key of press().
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press(QStringLiteral("OK")); return;
    case Qt::Key_Escape: hide(); return;
    case Qt::Key_Backspace: press(QStringLiteral("←")); return;
    case Qt::Key_Delete: press(QStringLiteral("C")); return;
    default: break;
    }
    // The size test keeps at(0) away from an empty text, which modifier keys give.
    if (text.size() == 1 && QStringLiteral("0123456789,.+-*/=").contains(text.at(0))) {
        press(text);
        return;
    }
    QFrame::keyPressEvent(event);
}

void CalculatorPopup::refresh()
{
    m_display->setText(m_calculator.display());
}
