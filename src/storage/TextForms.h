#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The Russian text forms the program shows, whatever the system locale says.
namespace TextForms {

QString shortDate(const QDate &date); // 26.01.2004
QString longTime(const QTime &time);  // 0:00:00, 14:30:00
// Short date, a blank and the long time; the date alone at exactly midnight.
QString dateTime(const QDateTime &moment);
QString money(double value);  // 1 234,50 ₽
QString number(double value); // the general form: a comma, no group separator, no trailing zeros (1234,5)

// Reads what a user typed as a number: a comma or a point as decimal separator, blanks between groups.
// Only finite numbers: "nan", "inf" and the like are no number.
bool parseNumber(const QString &text, double *value);
// Reads a date typed as dd.MM.yyyy (also d.M.yyyy), optionally followed by a time H:mm[:ss].
bool parseDateTime(const QString &text, QDateTime *value);

// The forms a stored value is shown in: as it is, a number, money, a date, a date with its time.
enum class Form { Text, Number, Money, Date, DateTime };
// A stored value as the lists show it in that form; empty for no value.
QString display(const QVariant &value, Form form);

} // namespace TextForms
