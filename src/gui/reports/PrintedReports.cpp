/*
 * Turns clicks on the four print buttons into previews. Each handler sets a grid printer's page
 * header and asks for the preview, which takes its own picture of the grid before it returns, so
 * whatever was lent for the report can be given back at once. The journal printer serves three of
 * the four reports, which is why its grid and after-grid text must be restored after each use. The
 * two period reports first select into one shared record set and show it in a grid through
 * m_periodModel for the length of the call.
 */
#include "gui/reports/PrintedReports.h"

#include "gui/reports/ReportObjectNames.h"

#include "gui/printing/GridPrinter.h"
#include "gui/printing/Printers.h"
#include "gui/reports/PeriodReport.h"
#include "gui/reports/ResultsBox.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/HintButton.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "invoices/InvoiceLists.h"
#include "reports/PeriodSelection.h"
#include "reports/ReportLists.h"
#include "reports/ReportTexts.h"
#include "storage/Clock.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The picture the four print buttons share: a printer.
QIcon printerIcon()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(4, 1, 7, 5); // the sheet going in
    painter.setBrush(QColor(176, 176, 176));
    painter.drawRect(1, 6, 13, 6); // the body
    painter.setBrush(Qt::white);
    // Drawn last, so that it covers the lower part of the body. With the one-pixel outline it
    // reaches row 10 + 5 = 15, the last of the 16.
    painter.drawRect(4, 10, 7, 5); // the sheet coming out
    // The painter has to let go of the picture before it is copied into the icon, which is used
    // when the desktop theme has no printer icon.
    painter.end();
    return QIcon::fromTheme(QStringLiteral("document-print"), QIcon(picture));
}

QToolButton *makeButton(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    QToolButton *button = makeHintButton(QString::fromLatin1(name), hint, printerIcon(), parent);
    // Without a caption the button keeps the look makeHintButton() gave it.
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAccessibleName(caption);
    }
    return button;
}

// A grid shows the period's record set for as long as this lives, then its own record set again,
// standing on that record set's current row.
class PeriodShown {
public:
    // The grid's own model is noted in the initializer list, before the body replaces it; the
    // other way round the period's model would be "restored".
    PeriodShown(DataGrid &grid, RecordSetModel &period) : m_grid(grid), m_own(grid.model()) { grid.setModel(&period); }
    ~PeriodShown()
    {
        m_grid.setModel(m_own);
        // If the own model was destroyed meanwhile, the QPointer is null, the cast gives null and
        // no row is set.
        if (const auto *own = qobject_cast<RecordSetModel *>(m_own.data()); own && own->recordSet().hasCurrentRow())
            m_grid.setCurrentRow(own->recordSet().currentRow());
    }
    PeriodShown(const PeriodShown &) = delete;
    PeriodShown &operator=(const PeriodShown &) = delete;

private:
    DataGrid &m_grid;
    QPointer<QAbstractItemModel> m_own;
};

// A grid printer prints another grid for as long as this lives, then its own one again.
class GridLent {
public:
    // As above, the printer's own grid is read before the lent one is set. The lent grid has to
    // outlive this object.
    GridLent(GridPrinter &printer, DataGrid &grid) : m_printer(printer), m_own(printer.grid()) { printer.setGrid(&grid); }
    ~GridLent() { m_printer.setGrid(m_own); }
    GridLent(const GridLent &) = delete;
    GridLent &operator=(const GridLent &) = delete;

private:
    GridPrinter &m_printer;
    DataGrid *m_own;
};

} // namespace

PrintedReports::PrintedReports(ReportLists &reports, InvoiceLists &invoices, Grids grids, ResultsBox &results,
                               MessageBoxes &boxes, const Clock &clock, Printers &printers, QWidget *window)
    : QObject(window), m_period(reports.period), m_invoices(invoices), m_grids(grids), m_results(results), m_boxes(boxes),
      m_clock(clock), m_printers(&printers), m_periodModel(new RecordSetModel(reports.period, this)),
      m_stockPrinter(new GridPrinter(QString::fromLatin1(ReportObjectNames::stockListPrinter), &grids.stockList, this)),
      m_journalPrinter(new GridPrinter(QString::fromLatin1(ReportObjectNames::journalPrinter), &grids.journal, this)),
      m_stockListButton(makeButton(ReportObjectNames::printStockListButton, {}, tr("Распечатать"), window)),
      m_invoiceButton(makeButton(ReportObjectNames::printInvoiceButton, tr("Текущая накладная"),
                                 tr("Распечатать текущую накладную"), window)),
      m_invoiceListButton(makeButton(ReportObjectNames::printInvoiceListButton, tr("Список накладных"),
                                     tr("Распечатать список накладных за указанный период"), window)),
      m_goodsButton(makeButton(ReportObjectNames::printGoodsButton, tr("Список товара"), {}, window))
{
    // The period's record set has no display settings of its own: numbers in the general form,
    // money in the currency form, moments as date and time, as their columns' types show them.
    using Form = RecordSetModel::Form;
    // Forms are kept by field name, so setting them once here serves both period reports, although
    // they select different rows into the same record set.
    for (const char *field : {"ID", "Code", "Sootv", "Kol", "Summa"})
        m_periodModel->setForm(QString::fromLatin1(field), Form::Number);
    m_periodModel->setForm(QStringLiteral("Price"), Form::Money);
    m_periodModel->setForm(QStringLiteral("Chislo"), Form::DateTime);

    connect(m_stockListButton, &QToolButton::clicked, this, &PrintedReports::printStockList);
    connect(m_invoiceButton, &QToolButton::clicked, this, &PrintedReports::printInvoice);
    connect(m_invoiceListButton, &QToolButton::clicked, this, &PrintedReports::printInvoiceList);
    connect(m_goodsButton, &QToolButton::clicked, this, &PrintedReports::printGoods);
}

bool PrintedReports::printerInstalled()
{
    // Asked at every click, so a printer installed while the program runs is noticed. The stock
    // list and the current invoice depend on this answer; the period reports open the preview
    // without asking.
    if (!m_printers->installedPrinters().isEmpty())
        return true;
    m_boxes.inform(ReportTexts::noPrinterMessage());
    return false;
}

void PrintedReports::printStockList()
{
    runGuarded(m_boxes, [this] {
        if (!printerInstalled())
            return;
        // The date is read at the click, so a program left running overnight prints the new day.
        m_stockPrinter->setPageHeaderCenterText(ReportTexts::stockListHeader(m_clock.today()));
        m_stockPrinter->preview(*m_printers);
    });
}

void PrintedReports::printInvoice()
{
    runGuarded(m_boxes, [this] {
        if (!printerInstalled())
            return;
        // Declared before the after-grid text is set, so it is destroyed last: the text is cleared
        // first, then the printer gets the journal grid back.
        const GridLent lines(*m_journalPrinter, m_grids.lines);
        // The header record as it reads: with no invoice selected, the empty record.
        const RecordSet &header = m_invoices.journal;
        // textOf() ends every line with CR LF and the setter drops just one empty piece at the
        // end, so the lines survive the trip unchanged: "A" and "" become "A\r\n\r\n", which
        // splits into "A", "", "" and ends as "A" and "" again.
        m_journalPrinter->setPageHeaderCenterText(GridPrinter::textOf(
            ReportTexts::invoiceHeader(header.value(QStringLiteral("Code")), header.value(QStringLiteral("Chislo")),
                                       header.text(QStringLiteral("Sender")), header.text(QStringLiteral("Recipien")))));
        m_journalPrinter->setAfterGridText(ReportTexts::invoiceTotal(header.value(QStringLiteral("Summa"))));
        // An empty line sets the total apart from the grid's last row. It has to come after
        // setAfterGridText(), which replaces all the lines.
        m_journalPrinter->insertAfterGridLine(0, QString());
        // The grid and the after-grid text are given back however the preview ends.
        struct AfterGridCleared {
            // The invoice list and the goods report set no after-grid text of their own, so a
            // total left here would be printed under them.
            GridPrinter &printer;
            ~AfterGridCleared() { printer.clearAfterGridText(); }
        } cleared{*m_journalPrinter};
        m_journalPrinter->preview(*m_printers);
    });
}

void PrintedReports::printInvoiceList()
{
    runPeriodReport(m_boxes, [this] {
        const PeriodChoice choice = m_results.periodChoice();
        // Selected before the grid is switched over, so a failed selection leaves the journal grid
        // showing its own records.
        PeriodSelection::selectInvoices(m_period, choice);
        const PeriodShown shown(m_grids.journal, *m_periodModel);
        m_journalPrinter->setPageHeaderCenterText(
            GridPrinter::textOf(PeriodSelection::headerLines(PeriodSelection::Report::Invoices, choice)));
        // The printed grid keeps its own query and column settings, so the preview can still be
        // laid out anew after the journal grid has gone back to its own model.
        m_journalPrinter->preview(*m_printers);
    });
}

void PrintedReports::printGoods()
{
    const QString total = QStringLiteral("Summa");
    // Only visible columns are taken for printing, so hiding this one leaves it out of the report.
    m_grids.lines.setColumnVisible(total, false);
    runPeriodReport(m_boxes, [this] {
        const PeriodChoice choice = m_results.periodChoice();
        PeriodSelection::selectInvoices(m_period, choice);
        // selectGoods() is given no period, so the invoices of the chosen period are selected just
        // before it.
        PeriodSelection::selectGoods(m_period);
        // Two things are lent here: the printer gets the lines grid, and that grid gets the
        // period's model. They are undone in reverse order, the model first.
        const GridLent lines(*m_journalPrinter, m_grids.lines);
        const PeriodShown shown(m_grids.lines, *m_periodModel);
        m_journalPrinter->setPageHeaderCenterText(
            GridPrinter::textOf(PeriodSelection::headerLines(PeriodSelection::Report::Goods, choice)));
        m_journalPrinter->preview(*m_printers);
    });
    // Shown again in every case.
    m_grids.lines.setColumnVisible(total, true);
}
