/*
 * Makes the four export buttons and runs the export behind each. A slot picks the template, the
 * records, the first sheet row and the columns, and exportRecords() writes them within one
 * runFrame() call, header cells before rows. The stock list and the current invoice come from the
 * lists as they stand, while the two period exports first select into m_period, by the choice read
 * from ResultsBox. That record set belongs to ReportLists, so each period export makes its
 * selection anew before it writes.
 */
#include "gui/reports/SpreadsheetExports.h"

#include "gui/reports/ExportProgress.h"
#include "gui/reports/PeriodReport.h"
#include "gui/reports/ReportObjectNames.h"
#include "gui/reports/ResultsBox.h"
#include "gui/widgets/HintButton.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/WaitCursor.h"
#include "invoices/InvoiceLists.h"
#include "reports/LibreOfficeCalc.h"
#include "reports/PeriodSelection.h"
#include "reports/ReportLists.h"
#include "stock/StockLists.h"
#include "storage/Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

using namespace SpreadsheetExport;

namespace {

// The picture the four buttons share: a green sheet with its grid.
QIcon spreadsheetIcon()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x1d, 0x6f, 0x42));
    painter.setBrush(QColor(0x21, 0xa3, 0x66));
    painter.drawRect(1, 1, 13, 13);
    painter.setPen(QColor(0xe8, 0xf5, 0xec));
    // The frame covers pixels 1 to 14, so lines from 2 to 13 stay inside it. Lines at 5 and 9
    // leave cells of 3, 3 and 4 pixels.
    for (const int line : {5, 9}) {
        painter.drawLine(2, line, 13, line);
        painter.drawLine(line, 2, line, 13);
    }
    return QIcon(picture);
}

// A flat button with the shared picture and the hint; one with a caption shows it beside the
// picture and is named by it.
QToolButton *makeButton(const char *name, const QString &caption, const QIcon &icon, QWidget *parent)
{
    QToolButton *button = makeHintButton(QString::fromLatin1(name),
                                         QCoreApplication::translate("SpreadsheetExports", "Экспорт в Excel"), icon, parent);
    // All four buttons carry the same hint, so the caption is what tells one from another. The
    // stock list button passes none and stays a bare picture.
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setAccessibleName(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

} // namespace

// Members are initialised in the order the class declares them, so m_calc has to stay declared
// before m_applications, which takes its pointer. The folders are taken from places here; the
// lists, the results box and the message boxes are kept by reference and must outlive this object.
SpreadsheetExports::SpreadsheetExports(StockLists &stock, InvoiceLists &invoices, ReportLists &reports, const Places &places,
                                       const ResultsBox &results, MessageBoxes &boxes, QWidget *window)
    : QObject(window), m_stock(stock), m_invoices(invoices), m_period(reports.period), m_programFolder(places.programFolder()),
      m_results(results), m_boxes(boxes), m_window(window), m_calc(std::make_unique<LibreOfficeCalc>(places.installedFolder())),
      m_applications(m_calc.get())
{
    const QIcon icon = spreadsheetIcon();
    m_stockList = makeButton(ReportObjectNames::exportStockListButton, QString(), icon, window);
    m_invoice = makeButton(ReportObjectNames::exportInvoiceButton, tr("Текущая накладная"), icon, window);
    m_invoiceList = makeButton(ReportObjectNames::exportInvoiceListButton, tr("Список накладных"), icon, window);
    m_goods = makeButton(ReportObjectNames::exportGoodsButton, tr("Список товара"), icon, window);
    connect(m_stockList, &QToolButton::clicked, this, &SpreadsheetExports::exportStockList);
    connect(m_invoice, &QToolButton::clicked, this, &SpreadsheetExports::exportInvoice);
    connect(m_invoiceList, &QToolButton::clicked, this, &SpreadsheetExports::exportInvoiceList);
    connect(m_goods, &QToolButton::clicked, this, &SpreadsheetExports::exportGoods);
}

// Defined here because the header only declares LibreOfficeCalc, and the unique_ptr needs the
// whole type to delete it.
SpreadsheetExports::~SpreadsheetExports() = default;

QString SpreadsheetExports::templatePath(const QString &fileName) const
{
    return QDir(m_programFolder).filePath(fileName);
}

void SpreadsheetExports::exportRecords(const QString &templateName, const RecordSet &records, int firstRow,
                                       const QList<Column> &columns, const std::function<void(Spreadsheet &)> &writeHeader)
{
    // Both locals last until the function is left, by return or by exception, so they span the
    // whole run of the export.
    const WaitCursor waiting;
    ExportProgress progress(m_window, records.rowCount());
    runFrame(*m_applications, templatePath(templateName), [&](Spreadsheet &sheet) {
        // An empty std::function throws when called, so the test is needed for the exports that
        // pass no header, such as the stock list.
        if (writeHeader)
            writeHeader(sheet);
        writeRows(sheet, records, firstRow, columns, [&progress](int written) { return progress.rowWritten(written); });
    });
}

void SpreadsheetExports::exportStockList()
{
    runGuarded(m_boxes, [this] {
        // The stock list as the user sees it, filters and order included.
        exportRecords(stockListTemplate(), m_stock.list, 6, stockListColumns());
        // Reached only when exportRecords() returns; an exception from it skips the step.
        m_stock.list.first();
    });
}

void SpreadsheetExports::exportInvoice()
{
    runGuarded(m_boxes, [this] {
        // The header cells come from the journal and the rows from the lines. Neither is moved
        // beforehand, so the workbook shows the invoice both stand at when the button is clicked.
        exportRecords(invoiceTemplate(), m_invoices.lines, 7, invoiceLineColumns(),
                      [this](Spreadsheet &sheet) { writeInvoiceHeader(sheet, m_invoices.journal); });
        m_invoices.lines.first();
    });
}

void SpreadsheetExports::exportInvoiceList()
{
    runPeriodReport(m_boxes, [this] {
        // The fields are read at the click, so a changed date or name counts without any further
        // step.
        PeriodSelection::selectInvoices(m_period, m_results.periodChoice());
        // A period without invoices still gets its workbook, with no rows.
        exportRecords(invoiceListTemplate(), m_period, 7, invoiceListColumns());
    });
}

void SpreadsheetExports::exportGoods()
{
    runPeriodReport(m_boxes, [this] {
        // Read once and kept: the selection and the header cells use the same choice, so the
        // header names the period the rows were selected by. The lambda below holds a reference to
        // it, which lasts as long as this call.
        const PeriodChoice choice = m_results.periodChoice();
        PeriodSelection::selectInvoices(m_period, choice);
        // A period without invoices exports nothing, and says nothing.
        if (m_period.isEmpty())
            return;
        // Gets no choice of its own, only the record set that the invoices were just selected
        // into. It must therefore follow selectInvoices() and the test for an empty period.
        PeriodSelection::selectGoods(m_period);
        // The goods share the invoice's template and first row 7, but have their own columns and
        // header.
        exportRecords(invoiceTemplate(), m_period, 7, goodsColumns(),
                      [&choice](Spreadsheet &sheet) { writeGoodsHeader(sheet, choice); });
    });
}
