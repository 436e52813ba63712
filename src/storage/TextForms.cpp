/*
 * Turns stored values into Russian texts and typed texts back into numbers and moments. display()
 * has Values convert a stored value, then hands it to the formatter of the chosen form. Both
 * parsers write their result only on success, and accept a null target when just the check is
 * wanted.
 */
#include "storage/TextForms.h"

#include "storage/Values.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace TextForms {

namespace {
const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}
} // namespace

QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString longTime(const QTime &time)
{
    return time.toString(QStringLiteral("H:mm:ss"));
}

QString dateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    // Only exact midnight drops the time: 0:00:30 still shows it.
    if (moment.time() == QTime(0, 0))
        return shortDate(moment.date());
    return shortDate(moment.date()) + QLatin1Char(' ') + longTime(moment.time());
}

QString money(double value)
{
    return russian().toCurrencyString(value);
}

QString number(double value)
{
    // The general form: no group separator, no trailing zeros, up to 15 significant digits.
    static const QLocale locale = [] {
        // Changed on a copy, so the shared locale that money() uses keeps its group separators.
        QLocale ungrouped = russian();
        ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
        return ungrouped;
    }();
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0,3.
    return locale.toString(value, 'g', 15);
}

bool parseNumber(const QString &text, double *value)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00A0));
    cleaned.remove(QChar(0x202F));
    // "1 234,50" is "1234.50" by now, while "1,234.5" becomes "1.234.5" and is refused.
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    if (cleaned.isEmpty())
        return false;
    bool ok = false;
    const double result = QLocale::c().toDouble(cleaned, &ok);
    // "nan", "inf" and their kin are no amounts a user means.
    if (!ok || !std::isfinite(result))
        return false;
    if (value)
        *value = result;
    return true;
}

bool parseDateTime(const QString &text, QDateTime *value)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return false;
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    QTime time(0, 0);
    // Without seconds the sixth capture is empty and reads as 0, so 14:30 means 14:30:00.
    if (match.hasCaptured(4) && !match.captured(4).isEmpty())
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks digits alone; 31.02.2024 or 25:00 passes it and is refused here.
    if (!date.isValid() || !time.isValid())
        return false;
    if (value)
        *value = QDateTime(date, time);
    return true;
}

QString display(const QVariant &value, Form form)
{
    // Tested before any conversion, so a missing value stays blank in number and money columns
    // too.
    if (value.isNull())
        return QString();
    switch (form) {
    case Form::Text: return value.toString();
    case Form::Number: return number(Values::number(value));
    case Form::Money: return money(Values::number(value));
    case Form::Date: return shortDate(Values::dateFromStored(value));
    case Form::DateTime: return dateTime(Values::dateTimeFromStored(value));
    }
    return value.toString();
}

} // namespace TextForms
