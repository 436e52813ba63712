#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The texts of the printed reports, built from the values they name.
namespace ReportTexts {

QString noPrinterMessage();

// "Список товара на " and today's date.
QString stockListHeader(const QDate &today);

// The six header lines of one invoice, from the values of its header record (empty values for no
// record: number 0, empty names): its number and date, then the sender and the recipient, each
// line followed by an empty one.
QStringList invoiceHeader(const QVariant &code, const QVariant &postedAt, const QString &sender, const QString &recipient);

// The total line after the grid: the amount rounded to four decimals in the general number form.
QString invoiceTotal(const QVariant &total);

} // namespace ReportTexts
