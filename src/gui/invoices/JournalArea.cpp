/*
 * Builds the journal of invoices above the lines of the current one and connects both grids to the
 * record sets of InvoiceLists. The grids hold no data of their own: sorting, searching and the
 * current row go through GridBinding to the record sets, and the filter row is turned into a
 * journal filter by applyFilterRow. A click in the journal passes the current invoice's sender and
 * recipient on through a signal. Database work started by filtering or clicking runs inside
 * runGuarded with the shared message boxes.
 */
#include "gui/invoices/JournalArea.h"

#include "gui/invoices/InvoiceObjectNames.h"
#include "gui/stock/GoodsColumns.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/GridBinding.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "invoices/InvoiceLists.h"
#include "invoices/JournalFilter.h"
#include "storage/Failure.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both grids look like the stock list and always fit their columns to their width.
DataGrid *makeGrid(const char *name, const QString &accessibleName, QWidget *parent)
{
    // Only what the two grids share is set here; columns, model and sort marker differ and are set
    // by the constructor.
    auto *grid = new DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    // The colour is read from the application's palette once, when the grid is made.
    grid->setCellsColor(QApplication::palette().color(QPalette::ToolTipBase));
    grid->setTitleColor(QColor(240, 251, 255));
    grid->setFooterRowCount(0);
    return grid;
}

} // namespace

JournalArea::JournalArea(InvoiceLists &lists, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_lists(lists), m_boxes(boxes)
{
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(InvoiceObjectNames::journalSplitter);
    splitter->setHandleWidth(3);
    // Without this, dragging the handle to an edge could fold the journal or the lines away
    // completely.
    splitter->setChildrenCollapsible(false);

    auto *upper = new QWidget(splitter);
    upper->setObjectName(InvoiceObjectNames::journalPanel);
    m_journalGrid = makeGrid(InvoiceObjectNames::journalGrid, tr("Накладные"), upper);
    using F = DataGrid::FilterCell;
    // JournalFilter reads the cells: the number and the sum as numbers, the date as a date with
    // an optional time of day.
    m_journalGrid->setColumns({
        {.field = "Code",
         .title = tr("Номер"),
         .width = 66,
         .filter = F::Number,
         .valueAlignment = Qt::AlignLeft | Qt::AlignVCenter},
        {.field = "Sender", .title = tr("Отправитель"), .width = 190, .filter = F::List},
        {.field = "Recipien", .title = tr("Получатель"), .width = 190, .filter = F::List},
        {.field = "Summa", .title = tr("На сумму"), .width = 130, .filter = F::Number},
        {.field = "Chislo", .title = tr("Дата"), .width = 121, .filter = F::Date},
    });
    auto *journalModel = new RecordSetModel(lists.journal, this);
    // The forms are tied to field names, so these names must match the fields in the column list
    // above.
    journalModel->setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);
    journalModel->setForm(QStringLiteral("Chislo"), RecordSetModel::Form::DateTime);
    m_journalGrid->setModel(journalModel);
    // The two columns with a List filter cell take their choices from record sets of their own,
    // not from the journal's rows, so a filtered journal does not shorten the choices.
    m_journalGrid->setFilterListModel(QStringLiteral("Sender"), new RecordSetModel(lists.senders, this));
    m_journalGrid->setFilterListModel(QStringLiteral("Recipien"), new RecordSetModel(lists.recipients, this));
    m_journalGrid->setSortMarker(QStringLiteral("Code"), Qt::AscendingOrder);
    m_journalGrid->setAutoFitWidths(true);

    m_side = new QWidget(upper);
    m_side->setObjectName(InvoiceObjectNames::journalSide);
    auto *sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch is the first item, so widgets appended to this layout later are pushed to the
    // bottom of the side area.
    sideLayout->addStretch(1);
    // With the side fixed at 340, the journal grid, which has the stretch in the row below, takes
    // up every change of width.
    m_side->setFixedWidth(340);

    auto *upperLayout = new QHBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(m_journalGrid, 1);
    upperLayout->addWidget(m_side);

    auto *lower = new QWidget(splitter);
    lower->setObjectName(InvoiceObjectNames::linesPanel);
    m_linesGrid = makeGrid(InvoiceObjectNames::linesGrid, tr("Товары накладной"), lower);
    // The lines grid has neither filter cells nor totals, and a narrowed article shows no tooltip.
    const QList<GridColumnSpec> lineColumns = GoodsColumns::columns(
        {
            {.field = "Name", .width = 98},
            {.field = "Grup", .width = 116},
            {.field = "Podgroup", .width = 103},
            {.field = "Artikul", .width = 102, .tooltipWhenNarrow = false},
            {.field = "Firma", .width = 120},
            {.field = "Strana", .width = 140},
            {.field = "Kol"},
            {.field = "Price"},
            {.field = "Summa", .width = 62},
        },
        {.filterCells = false, .totals = false});
    m_linesGrid->setColumns(lineColumns);
    auto *linesModel = new RecordSetModel(lists.lines, this);
    // The same column list feeds the grid and the model's forms, so the two cannot drift apart
    // when a column changes.
    GoodsColumns::setForms(*linesModel, lineColumns);
    m_linesGrid->setModel(linesModel);
    m_linesGrid->setFilterRowVisible(false);
    m_linesGrid->setSortMarker(QStringLiteral("Name"), Qt::DescendingOrder);
    m_linesGrid->setAutoFitWidths(true);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_linesGrid);

    // This order makes the journal index 0 and the lines index 1, which the stretch factors and
    // sizes below rely on.
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Qt treats these as proportions when the splitter's height differs from their sum: the
    // journal starts with 300 of 618 parts, about 49 percent. On later resizing the stretch
    // factors 1 and 0 give the extra height to the journal.
    splitter->setSizes({300, 318});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The bindings come after both setModel calls, because a Qt view gets a new selection model
    // with a new model and connections to the old one would be lost.
    GridBinding::followCurrentRow(*m_journalGrid, lists.journal);
    GridBinding::followCurrentRow(*m_linesGrid, lists.lines);
    GridBinding::sortByTitles(*m_journalGrid, lists.journal, boxes);
    GridBinding::sortByTitles(*m_linesGrid, lists.lines, boxes);
    GridBinding::findInRecordSet(*m_journalGrid, *journalModel, boxes);
    GridBinding::findInRecordSet(*m_linesGrid, *linesModel, boxes);
    connect(m_journalGrid, &DataGrid::filterApplied, this, &JournalArea::applyFilterRow);
    connect(m_journalGrid, &DataGrid::cellClicked, this, &JournalArea::onJournalCellClicked);
}

void JournalArea::applyFilterRow()
{
    // The cells are filled by position, so the order here has to follow the order of the members
    // in JournalFilter::Cells.
    const JournalFilter::Cells cells{
        m_journalGrid->filterText(QStringLiteral("Code")), m_journalGrid->filterText(QStringLiteral("Sender")),
        m_journalGrid->filterText(QStringLiteral("Recipien")), m_journalGrid->filterText(QStringLiteral("Summa")),
        m_journalGrid->filterText(QStringLiteral("Chislo"))};
    // A "Дата" text that is no date at all is answered before anything is filtered.
    if (!JournalFilter::isReadableDate(cells.date)) {
        m_boxes.inform(tr("В столбце «Дата» должна стоять дата в виде ДД.ММ.ГГГГ, при необходимости со временем "
                          "ЧЧ:ММ:СС, например 26.01.2004 или 26.01.2004 14:30:00."));
        // Leaving here keeps the filter that was in force and the rows on view.
        return;
    }
    runGuarded(m_boxes, [this, &cells] {
        try {
            // Building the filter and rereading the journal share one try, so a Failure from
            // either leads to the unfiltered list.
            m_lists.journal.setFilter(JournalFilter::build(cells));
            m_lists.journal.refresh();
        } catch (const Failure &) {
            // The journal lists every invoice again; the cells keep their texts.
            m_lists.journal.clearFilter();
            // A Failure from this second refresh is not caught here again; it leaves the handler
            // for runGuarded, and the message below is skipped.
            m_lists.journal.refresh();
            m_boxes.error(tr("Ошибка фильтрации!"));
        }
    });
}

void JournalArea::onJournalCellClicked()
{
    runGuarded(m_boxes, [this] {
        // An empty journal has no current row and so no parties to hand over; no signal is sent
        // then.
        if (!m_lists.journal.hasCurrentRow())
            return;
        // Both names are read from the record set's current row, not from the clicked cell, so a
        // click in any column gives the same pair.
        emit invoicePartiesChosen(m_lists.journal.text(QStringLiteral("Sender")),
                                  m_lists.journal.text(QStringLiteral("Recipien")));
    });
}

void JournalArea::showLastInvoice()
{
    // The focus goes to the table inside the grid, so the arrow keys move through the invoices at
    // once. It is set even when the journal is closed; only the move to the last row needs it
    // open.
    m_journalGrid->tableView()->setFocus();
    if (m_lists.journal.isOpen())
        m_lists.journal.last();
}
