/*
 * Converts dates, numbers and texts between the program's types and the form the tables hold.
 * Reading is lenient: an empty or unreadable value becomes an invalid date or 0 instead of an
 * error. Writing a text is strict, with checkStoredText throwing a Failure.
 */
#include "storage/Values.h"

#include "storage/Failure.h"

#include <QObject>
#include <QStringEncoder>

#include <cmath>

namespace Values {

QString dateToStored(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString dateTimeToStored(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDate dateFromStored(const QVariant &stored)
{
    const QString text = stored.toString();
    // Cuts off a time part first, as fromString fails on trailing characters: "2024-03-05
    // 10:15:00" reads as 2024-03-05.
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime dateTimeFromStored(const QVariant &stored)
{
    const QString text = stored.toString();
    if (text.size() <= 10)
        return QDateTime(dateFromStored(stored), QTime(0, 0));
    // Nineteen characters end at the seconds, so a stored fraction is dropped.
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double money(double value)
{
    // Halves go away from zero: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(value * 10000.0) / 10000.0;
}

double number(const QVariant &value)
{
    if (value.isNull())
        return 0.0;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : 0.0;
}

double summa(const QVariant &kol, const QVariant &price)
{
    return number(kol) * number(price);
}

QString summaExpression()
{
    return QStringLiteral("COALESCE(Kol, 0) * COALESCE(Price, 0)");
}

bool fitsWindows1251(const QString &text)
{
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    // Where the codec is unavailable, every text counts as unfit.
    if (!encoder.isValid())
        return false;
    const QByteArray bytes = encoder.encode(text);
    // The encoder writes '?' for a character it cannot represent and sets its error flag.
    return !encoder.hasError() && bytes.size() == text.size();
}

void checkStoredText(const QString &text, const QString &refusal)
{
    const bool tooLong = text.size() > maxTextLength;
    if (!tooLong && fitsWindows1251(text))
        return;
    const QString beginning = text.left(40);
    if (!refusal.isEmpty())
        throw Failure(refusal.arg(beginning));
    // A text that breaks both rules is reported as too long.
    if (tooLong)
        throw Failure(QObject::tr("Текст длиннее %1 знаков не помещается в таблицу: «%2…»").arg(maxTextLength).arg(beginning));
    throw Failure(QObject::tr("Текст «%1» содержит знаки, которых нет в кодировке Windows-1251.").arg(beginning));
}

} // namespace Values
