/*
 * Builds the stock list and keeps its grid, its check box and the record set lists.list in step.
 * The check box swaps the set's statement and the filter row sets its filter, and both then have
 * the set read again. The set's signals lead back to updateTotals(), which writes the footer.
 */
#include "gui/stock/StockListArea.h"

#include "gui/stock/GoodsColumns.h"
#include "gui/stock/StockGrid.h"
#include "gui/stock/StockObjectNames.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/Looks.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "stock/ListFilters.h"
#include "stock/StockLists.h"
#include "storage/TextForms.h"

#include <QCheckBox>
#include <QVBoxLayout>

StockListArea::StockListArea(StockLists &lists, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_lists(lists), m_boxes(boxes), m_model(new RecordSetModel(lists.list, this)), m_grid(new DataGrid(this)),
      m_zeroBox(new QCheckBox(tr("Убрать нулевые значения"), this))
{
    m_grid->setObjectName(StockObjectNames::stockGrid);
    m_grid->setAccessibleName(tr("Склад"));
    // Comes before the sort marker and the totals, since the grid looks both up by field among its
    // columns.
    StockGrid::showStockRecords(*m_grid, *m_model, GoodsColumns::stockListColumns(), lists, boxes);
    // The wheel walks the list row by row, so the current-record panel can follow it.
    m_grid->setWheelMovesCurrentRow(true);
    // The list comes in the table's stored order until a title is clicked.
    m_grid->setSortMarker(QStringLiteral("Name"), Qt::AscendingOrder);
    connect(m_grid, &DataGrid::filterApplied, this, &StockListArea::applyFilterRow);
    // The name must match the one updateTotals() asks for.
    lists.list.setFigures({QStringLiteral("Summa")});
    connect(&lists.list, &RecordSet::opened, this, &StockListArea::updateTotals);
    connect(&lists.list, &RecordSet::closed, this, &StockListArea::updateTotals);
    connect(&lists.list, &RecordSet::figuresRead, this, &StockListArea::updateTotals);

    m_zeroBox->setObjectName(StockObjectNames::hideSoldOutBox);
    m_zeroBox->setToolTip(tr("Не отображать товар с нулевым количеством"));
    Looks::boldColoured(m_zeroBox, Qt::blue);
    connect(m_zeroBox, &QCheckBox::toggled, this, &StockListArea::applyHideSoldOut);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // The set may already be open when the area is made, so the footer is filled once without
    // waiting for a signal.
    updateTotals();
}

// A closed set gives an empty text, an open one without its figure the "being counted" text, and
// otherwise the sum as money. The text goes to both columns that the goods table marks
// Totals::Sum.
void StockListArea::updateTotals()
{
    runGuarded(m_boxes, [this] {
        QString total;
        if (m_lists.list.isOpen()) {
            // A total still being summed in the background says so, rather than show a figure of before.
            const std::optional<double> summa = m_lists.list.figure(QStringLiteral("Summa"));
            total = summa ? TextForms::money(*summa) : tr("подсчёт…");
        }
        m_grid->setFooterValue(QStringLiteral("Grup"), total);
        m_grid->setFooterValue(QStringLiteral("Summa"), total);
    });
}

// The statement is exchanged while the set is closed. The filter is not touched here.
void StockListArea::applyHideSoldOut()
{
    runGuarded(m_boxes, [this] {
        m_lists.list.close();
        m_lists.list.setStatement(m_zeroBox->isChecked() ? StockLists::nonZeroStatement() : StockLists::allRecordsStatement());
        m_lists.list.open();
    });
}

void StockListArea::applyFilterRow()
{
    runGuarded(m_boxes, [this] {
        const Filter filter = ListFilters::fromCells(m_grid->filterEntries());
        m_lists.list.setFilter(filter);
        m_lists.list.refresh();
    });
}
