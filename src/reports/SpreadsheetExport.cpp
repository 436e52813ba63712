/*
 * Fills workbooks made from templates with lists of goods and invoices. runFrame owns the
 * application object for one export and calls the given write between opening the template and
 * showing the result; the header functions and writeRows take the same sheet interface that write
 * receives. A column list sets both the order of the cells and the form of each value, and money
 * travels as whole ten-thousandths. No state is kept between calls.
 */
#include "reports/SpreadsheetExport.h"

#include "reports/PeriodSelection.h"
#include "storage/Failure.h"
#include "storage/RecordSet.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>
#include <memory>

namespace SpreadsheetExport {

namespace {

using Form = Column::Form;

// The order here is the order on the sheet: writeRows puts the first entry in column 1, so last
// lands in column 9, after the eight columns the goods reports share.
QList<Column> goodsColumnsEndingWith(Column last)
{
    return {{QStringLiteral("Name")},
            {QStringLiteral("Grup")},
            {QStringLiteral("Podgroup")},
            {QStringLiteral("Artikul")},
            {QStringLiteral("Firma")},
            {QStringLiteral("Strana")},
            {QStringLiteral("Kol"), Form::Number},
            {QStringLiteral("Price"), Form::Money},
            last};
}

// Alerts off and the application shown; shown even when the alerts cannot be switched off.
void show(Spreadsheet &application)
{
    // Held back until setVisible has run. If setVisible throws as well, its failure comes out and
    // this one is dropped.
    std::exception_ptr failure;
    try {
        application.setDisplayAlerts(false);
    } catch (...) {
        failure = std::current_exception();
    }
    application.setVisible(true);
    if (failure)
        std::rethrow_exception(failure);
}

// Turns a missing field into a Failure that names it, so that an index of -1 never reaches
// valueAt.
int requiredField(const RecordSet &records, const QString &field)
{
    const int index = records.fieldIndex(field);
    if (index < 0)
        throw Failure(
            QCoreApplication::translate("SpreadsheetExport", "В наборе записей %1 нет поля %2.").arg(records.name(), field));
    return index;
}

// Where a column's values are read: the field, or for the line amount the quantity and the price.
struct Source {
    // An index left at -1 is not used by the column's form; cellOf picks the indexes by that same
    // form.
    int field = -1;
    int quantity = -1;
    int price = -1;
};

// A quantity in the general number form; an empty value stays empty.
QString generalNumber(const QVariant &value)
{
    if (value.isNull())
        return QString();
    return TextForms::number(Values::number(value));
}

TextForms::Form textForm(Form form)
{
    switch (form) {
    case Form::Date: return TextForms::Form::Date;
    case Form::DateTime: return TextForms::Form::DateTime;
    // Only Text arrives here from cellOf, which handles the number and money forms before it asks
    // for a text form.
    default: return TextForms::Form::Text;
    }
}

CellValue cellOf(const RecordSet &records, int row, const Column &column, const Source &source)
{
    if (column.form == Form::Money)
        return CellValue::ofMoney(tenThousandths(Values::number(records.valueAt(row, source.field))));
    if (column.form == Form::QuantityTimesPrice)
        return CellValue::ofMoney(lineAmount(Values::number(records.valueAt(row, source.quantity)),
                                             Values::number(records.valueAt(row, source.price))));
    if (column.form == Form::Number)
        return CellValue::ofText(generalNumber(records.valueAt(row, source.field)));
    // Texts in the forms the lists show them in.
    return CellValue::ofText(TextForms::display(records.valueAt(row, source.field), textForm(column.form)));
}

} // namespace

QString stockListTemplate()
{
    return QStringLiteral("Отчёт.xls");
}

QString invoiceTemplate()
{
    return QStringLiteral("Накладная.xls");
}

QString invoiceListTemplate()
{
    return QStringLiteral("Накладные.xls");
}

QList<Column> stockListColumns()
{
    return goodsColumnsEndingWith({QStringLiteral("Data"), Form::Date});
}

QList<Column> invoiceLineColumns()
{
    return goodsColumnsEndingWith({QStringLiteral("Summa"), Form::Money});
}

QList<Column> goodsColumns()
{
    // The field name stays empty because writeRows looks up Kol and Price for this form instead.
    return goodsColumnsEndingWith({QString(), Form::QuantityTimesPrice});
}

QList<Column> invoiceListColumns()
{
    return {{QStringLiteral("Code")},
            {QStringLiteral("Sender")},
            {QStringLiteral("Recipien")},
            {QStringLiteral("Summa"), Form::Money},
            {QStringLiteral("Chislo"), Form::DateTime}};
}

qint64 tenThousandths(double amount)
{
    // llround takes halves away from zero and treats both signs alike: 1.23456 gives 12346 and
    // -1.23456 gives -12346.
    return std::llround(amount * 10000.0);
}

qint64 lineAmount(double quantity, double price)
{
    // The price is rounded before it is multiplied, so the amount agrees with the price shown:
    // 1.23456 times 3 is 12346 * 3 = 37038, where rounding only the product would give 37037.
    return std::llround(double(tenThousandths(price)) * quantity);
}

void runFrame(SpreadsheetApplications &applications, const QString &templatePath, const std::function<void(Spreadsheet &)> &write)
{
    const std::unique_ptr<Spreadsheet> application = applications.create();
    application->setEnableEvents(false);
    try {
        application->setVisible(false);
        application->addWorkbook(templatePath);
        application->selectFirstWorksheet();
        write(*application);
    } catch (...) {
        // A failure of show is swallowed here so that the bare throw below passes on the exception
        // that write or the template steps raised.
        try {
            show(*application);
        } catch (...) {
            // The failure that ended the export is the one the user is told of.
        }
        throw;
    }
    // Outside the try, so a failure while showing goes straight to the caller and show is not run
    // a second time.
    show(*application);
}

bool writeRows(Spreadsheet &sheet, const RecordSet &records, int firstRow, const QList<Column> &columns,
               const RowWritten &rowWritten)
{
    const int count = records.rowCount();
    // An empty record set returns before the fields are looked up: a missing field is not reported
    // and rowWritten is not called.
    if (count == 0)
        return true;
    // Fields are resolved once, before the first cell, so a missing one fails with no row written.
    // Entries match columns by position.
    QList<Source> sources;
    for (const Column &column : columns) {
        if (column.form == Form::QuantityTimesPrice)
            sources.append(
                Source{-1, requiredField(records, QStringLiteral("Kol")), requiredField(records, QStringLiteral("Price"))});
        else
            sources.append(Source{requiredField(records, column.field)});
    }
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < columns.size(); ++column)
            sheet.setCell(firstRow + row, column + 1, cellOf(records, row, columns[column], sources[column]));
        // A false after the last row does not count as a stop. With 5 records, false at 3 returns
        // false and leaves three rows on the sheet; false at 5 still returns true.
        if (rowWritten && !rowWritten(row + 1) && row + 1 < count)
            return false;
    }
    return true;
}

void writeInvoiceHeader(Spreadsheet &sheet, const RecordSet &headers)
{
    const QString code = TextForms::display(headers.value(QStringLiteral("Code")), TextForms::Form::Text);
    const QString date = TextForms::display(headers.value(QStringLiteral("Chislo")), TextForms::Form::DateTime);
    sheet.setCell(2, 1, CellValue::ofText(QStringLiteral("Накладная № ") + code + QStringLiteral(" от ") + date));
    sheet.setCell(4, 1,
                  CellValue::ofText(QStringLiteral("Отправитель: ") + headers.text(QStringLiteral("Sender"))
                                    + QStringLiteral("               Получатель: ") + headers.text(QStringLiteral("Recipien"))));
}

void writeGoodsHeader(Spreadsheet &sheet, const PeriodChoice &choice)
{
    // The lines of the printed report: the period, then the sender and the recipient where given.
    const QStringList lines = PeriodSelection::headerLines(PeriodSelection::Report::Goods, choice);
    sheet.setCell(2, 1, CellValue::ofText(lines.first()));
    // Position in lines, which has no gap for a party not given, while the sheet rows are fixed: a
    // recipient alone is lines[1], with a sender it is lines[2], and both go to row 4.
    int next = 1;
    if (choice.senderGiven())
        sheet.setCell(3, 1, CellValue::ofText(lines.at(next++)));
    if (choice.recipientGiven())
        sheet.setCell(4, 1, CellValue::ofText(lines.at(next++)));
}

} // namespace SpreadsheetExport
