#pragma once

#include "spreadsheet/Spreadsheet.h"

#include <QList>
#include <QString>

#include <functional>

class RecordSet;
struct PeriodChoice;

// The exports' frame around the application object and the cells each report writes, apart from
// any window.
namespace SpreadsheetExport {

// The template workbooks in the program folder.
QString stockListTemplate();   // "Отчёт.xls": the stock list
QString invoiceTemplate();     // "Накладная.xls": the current invoice and the list of goods
QString invoiceListTemplate(); // "Накладные.xls": the list of invoices

// What one column of a report writes: the field's text form as text, or money.
struct Column {
    enum class Form { Text, Number, Date, DateTime, Money, QuantityTimesPrice };
    QString field;
    Form form = Form::Text;
};
QList<Column> stockListColumns();
QList<Column> invoiceLineColumns();
QList<Column> invoiceListColumns();
QList<Column> goodsColumns();

// A money value as the currency type holds it: rounded to a whole number of ten-thousandths.
qint64 tenThousandths(double amount);
// The amount of a line of goods: the price as money times the quantity, rounded the same way.
qint64 lineAmount(double quantity, double price);

// Creates the application object and switches its events off; from then on the application is
// shown however the rest ends: hidden, a new workbook from the template and its first worksheet,
// the cells that write puts there, then alerts off and shown. A failure of the rest comes out
// after the application has been shown.
void runFrame(SpreadsheetApplications &applications, const QString &templatePath,
              const std::function<void(Spreadsheet &)> &write);

// Called after each row written with the number of rows written so far; false stops the writing.
using RowWritten = std::function<bool(int written)>;

// One sheet row for each record of the record set, the first at firstRow, each with every column
// in order. The record set's current record stays where it is. Returns false when rowWritten
// stopped the rows before the last.
bool writeRows(Spreadsheet &sheet, const RecordSet &records, int firstRow, const QList<Column> &columns,
               const RowWritten &rowWritten);

// A2 and A4 of the current invoice: its number and date, its sender and recipient.
void writeInvoiceHeader(Spreadsheet &sheet, const RecordSet &headers);
// A2 with the period, A3 with the sender and A4 with the recipient where given.
void writeGoodsHeader(Spreadsheet &sheet, const PeriodChoice &choice);

} // namespace SpreadsheetExport
