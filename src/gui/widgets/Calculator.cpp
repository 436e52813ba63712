/*
 * Keeps the state of a pocket calculator. Typed characters gather in m_entry; an operation or
 * equals makes apply() fold the displayed number into m_accumulator and copy the outcome to
 * m_shown. After a division by zero or a non-finite result, operations, equals and negate do
 * nothing until a digit, separator, backspace or clear starts afresh.
 */
#include "gui/widgets/Calculator.h"

#include "storage/TextForms.h"

#include <QLocale>

#include <cmath>

void Calculator::setValue(double value)
{
    clear();
    m_shown = value;
}

void Calculator::digit(int digit)
{
    if (m_error)
        clear();
    // The limit of 15 counts characters, so a point and a minus sign use it up too.
    if (digit < 0 || digit > 9 || m_entry.size() >= 15)
        return;
    if (m_entry == QLatin1String("0"))
        m_entry.clear();
    m_entry += QChar(u'0' + digit);
}

void Calculator::separator()
{
    if (m_error)
        clear();
    if (m_entry.contains(QLatin1Char('.')))
        return;
    if (m_entry.isEmpty())
        m_entry = QStringLiteral("0");
    m_entry += QLatin1Char('.');
}

void Calculator::apply()
{
    // Read before the entry is cleared, because with an empty entry displayedValue() gives m_shown
    // instead.
    const double operand = displayedValue();
    m_entry.clear();
    if (m_pending.isNull()) {
        m_accumulator = operand;
    } else if (m_pending == u'+') {
        m_accumulator += operand;
    } else if (m_pending == u'-') {
        m_accumulator -= operand;
    } else if (m_pending == u'*') {
        m_accumulator *= operand;
    } else if (m_pending == u'/') {
        if (operand == 0.0) {
            m_error = true;
            return;
        }
        m_accumulator /= operand;
    }
    if (!std::isfinite(m_accumulator))
        m_error = true;
    m_shown = m_accumulator;
}

// In 2 + 3 * 4 =, the + stores 2, the * works out 5 and the = gives 20. In 2 + *, nothing was
// typed after the +, so only m_pending changes.
void Calculator::operation(QChar op)
{
    if (m_error)
        return;
    // A second operation in a row replaces the first.
    if (!m_entry.isEmpty() || m_pending.isNull())
        apply();
    m_pending = op;
}

void Calculator::equals()
{
    if (m_error)
        return;
    apply();
    m_pending = QChar();
}

// A missing second number is taken from the display: 5 + gives 10 here. In the error state nothing
// is applied, so callers check hasError() afterwards.
double Calculator::result()
{
    if (!m_pending.isNull() || !m_entry.isEmpty())
        equals();
    return m_shown;
}

void Calculator::backspace()
{
    if (m_error) {
        clear();
        return;
    }
    // Only typed characters are removed; a worked-out result stays whole.
    if (!m_entry.isEmpty())
        m_entry.chop(1);
}

void Calculator::clear()
{
    m_entry.clear();
    m_shown = 0.0;
    m_accumulator = 0.0;
    m_pending = QChar();
    m_error = false;
}

void Calculator::negate()
{
    if (m_error)
        return;
    if (m_entry.isEmpty()) {
        m_shown = -m_shown;
    } else if (m_entry.startsWith(QLatin1Char('-'))) {
        m_entry.remove(0, 1);
    } else {
        m_entry.prepend(QLatin1Char('-'));
    }
}

double Calculator::displayedValue() const
{
    if (m_entry.isEmpty())
        return m_shown;
    double value = 0.0;
    return TextForms::parseNumber(m_entry, &value) ? value : 0.0;
}

QString Calculator::display() const
{
    if (m_error)
        return QObject::tr("Ошибка");
    if (!m_entry.isEmpty()) {
        QString shown = m_entry;
        shown.replace(QLatin1Char('.'), QLatin1Char(','));
        return shown;
    }
    return TextForms::number(m_shown);
}
