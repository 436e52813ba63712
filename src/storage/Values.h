#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// How values are kept in the tables and how the calculated amount is made.
namespace Values {

// Dates are stored as 'YYYY-MM-DD', dates with time as 'YYYY-MM-DD HH:MM:SS', so text order is time order.
QString dateToStored(const QDate &date);
QString dateTimeToStored(const QDateTime &moment);
QDate dateFromStored(const QVariant &stored);         // invalid date for an empty or foreign value
QDateTime dateTimeFromStored(const QVariant &stored); // a bare date reads as its midnight

// A money value as the currency type keeps it: four decimal places.
double money(double value);

// A number read from a column; empty reads as 0.
double number(const QVariant &value);

// Summa of a stock record, pending line or invoice line: Kol times Price, empty values read as 0.
double summa(const QVariant &kol, const QVariant &price);
// The same rule as an SQL expression over the columns Kol and Price, for sums over a selection.
QString summaExpression();

// Texts of the tables hold at most 255 characters that Windows-1251 can represent.
inline constexpr int maxTextLength = 255;
bool fitsWindows1251(const QString &text);
// The check before a text is written: throws a Failure when the text breaks either rule. Its
// message says which rule and quotes the text's beginning; a refusal given is the message for
// both instead, with the text's beginning as its %1.
void checkStoredText(const QString &text, const QString &refusal = QString());

} // namespace Values
