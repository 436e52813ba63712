/*
 * Converts settings between C++ values and the text that stores them, each writer paired with a
 * reader. The bool readers report failure through their result and leave the target untouched, so
 * a caller can preset a default. Number texts go through one shared locale, and text() calls
 * unquoted() to decide whether a value needs protecting quotes.
 */
#include "settings/StoredValues.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace StoredValues {

QString truth(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool readTruth(const QString &text, bool *value)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    return false;
}

namespace {
// A point as decimal separator and no group separators, written or read.
QLocale pointLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}
} // namespace

QString number(double value)
{
    return pointLocale().toString(value, 'g', 18);
}

bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    // The C locale groups with commas, so rejecting group separators makes "1,000" fail instead of
    // reading as 1000.
    const double number = pointLocale().toDouble(text.trimmed(), &ok);
    // Texts such as "inf" or "nan" can parse successfully, so finiteness is tested separately.
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool readWholeNumber(const QString &text, int minimum, int maximum, int *value)
{
    // Clamping happens while the number is still a double, because casting 1e12 to int first would
    // overflow. With the range 0 to 100, "99.6" gives 100 and "-3" gives 0. The minimum must not
    // exceed the maximum.
    double number = 0;
    if (!readNumber(text, &number))
        return false;
    *value = int(std::clamp(std::round(number), double(minimum), double(maximum)));
    return true;
}

QString text(const QString &value)
{
    const QString trimmed = value.trimmed();
    // A size change means unquoted() would strip something: 'a' in single quotes shrinks from 3
    // characters to 1, so it is wrapped once more. A lone quote character is left as it is.
    if (unquoted(trimmed).size() != trimmed.size())
        return QLatin1Char('"') + trimmed + QLatin1Char('"');
    return trimmed;
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

QString numbers(const QList<int> &values)
{
    QStringList parts;
    for (const int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(','));
}

QList<int> readNumbers(const QString &text, const QList<int> &fallbacks)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    QList<int> values = fallbacks;
    // The result has as many entries as the fallbacks; surplus parts are ignored. With fallbacks
    // 1, 2, 3, 4 the text "10,x,40" gives 10, 2, 40, 4.
    for (qsizetype i = 0; i < values.size() && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok);
        if (ok)
            values[i] = value;
    }
    return values;
}

} // namespace StoredValues
