/*
 * Shows the records of Query1 in a grid with a filter row, a totals footer and a box that hides
 * sold-out goods. The controls act on the record set and not on the grid's rows: the filter row
 * sets a filter and refreshes Query1, the box exchanges its statement and reopens it. The footer
 * follows from the opened and closed signals.
 */
#include "stock/StockListArea.h"

#include "stock/ListFilters.h"
#include "stock/StockGrid.h"
#include "stock/StockObjectNames.h"
#include "storage/RecordSets.h"
#include "storage/TextForms.h"
#include "widgets/DataGrid.h"
#include "widgets/Looks.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RecordSetModel.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

using GridColumn = DataGrid::ColumnSpec;

// The field names tie the columns to the record set, to the footer calls in updateTotals and to
// the boxes in DisplayOptions, so a renamed field must change in all of them. Name and Grup have
// to stay first, because freezing columns counts on that order. Summa is the one column with
// sorting switched off and no filter kind set.
QList<GridColumn> stockColumns()
{
    using F = DataGrid::FilterCell;
    using Footer = DataGrid::Footer;
    return {
        {.field = "Name",
         .title = QObject::tr("Категория"),
         .width = 94,
         .filter = F::List,
         .footer = Footer::StaticText,
         .footerText = QObject::tr("Итого:"),
         .footerAlignment = Qt::AlignRight | Qt::AlignVCenter},
        {.field = "Grup",
         .title = QObject::tr("Наименование"),
         .width = 181,
         .filter = F::Text,
         .footer = Footer::Sum,
         .footerWordWrap = true},
        {.field = "Podgroup", .title = QObject::tr("Раздел"), .width = 121, .filter = F::List},
        {.field = "Artikul", .title = QObject::tr("Артикул"), .width = 115, .filter = F::Text, .tooltipWhenNarrow = true},
        {.field = "Firma", .title = QObject::tr("Фирма"), .width = 114, .filter = F::List},
        {.field = "Strana", .title = QObject::tr("Страна"), .width = 119, .filter = F::List},
        {.field = "Kol", .title = QObject::tr("Кол-во"), .filter = F::Number},
        {.field = "Price", .title = QObject::tr("Цена за ед."), .filter = F::Number},
        {.field = "Summa", .title = QObject::tr("Всего"), .sortable = false, .footer = Footer::Sum, .footerWordWrap = true},
        {.field = "Data", .title = QObject::tr("Дата"), .filter = F::Date},
    };
}

} // namespace

QString StockListArea::allRecordsStatement()
{
    return QStringLiteral("Select * From ZarvoBase");
}
// The quantity is a number: sold-out goods are those whose quantity compares equal to 0.
QString StockListArea::nonZeroStatement()
{
    // In SQL a comparison with NULL is not true, so a record without a quantity is hidden together
    // with those at 0.
    return QStringLiteral("Select * From ZarvoBase WHERE Kol<>0");
}

// The model, the grid and the box are children of this widget and go with it. The record sets and
// message boxes are only referenced and must outlive it.
StockListArea::StockListArea(RecordSets &sets, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_sets(sets), m_boxes(boxes), m_model(new RecordSetModel(sets.Query1, this)), m_grid(new DataGrid(this)),
      m_zeroBox(new QCheckBox(tr("Убрать нулевые значения"), this))
{
    m_grid->setObjectName(StockObjectNames::stockGrid);
    m_grid->setAccessibleName(tr("Склад"));
    StockGrid::showStockRecords(*m_grid, *m_model, stockColumns(), sets, boxes);
    // The wheel walks the list row by row, so the current-record panel can follow it.
    m_grid->setWheelMovesCurrentRow(true);
    // The list comes in the table's stored order until a title is clicked.
    m_grid->setSortMarker(QStringLiteral("Name"), Qt::AscendingOrder);
    connect(m_grid, &DataGrid::filterApplied, this, &StockListArea::applyFilterRow);
    // Listening to the record set keeps the footer right whichever code opens or closes Query1.
    connect(&sets.Query1, &RecordSet::opened, this, &StockListArea::updateTotals);
    connect(&sets.Query1, &RecordSet::closed, this, &StockListArea::updateTotals);

    m_zeroBox->setObjectName(StockObjectNames::hideSoldOutBox);
    m_zeroBox->setToolTip(tr("Не отображать товар с нулевым количеством"));
    Looks::boldColoured(m_zeroBox, Qt::blue);
    connect(m_zeroBox, &QCheckBox::toggled, this, &StockListArea::applyHideSoldOut);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // Query1 may be open already, and no signal would come for that, so the footer is filled once
    // by hand.
    updateTotals();
}

void StockListArea::updateTotals()
{
    runGuarded(m_boxes, [this] {
        // A closed set gives an empty text, which clears both cells instead of leaving the last
        // total standing. The same sum goes under Grup, beside the caption in the Name column, and
        // under Summa.
        const QString total = m_sets.Query1.isOpen() ? TextForms::money(m_sets.Query1.sum(QStringLiteral("Summa"))) : QString();
        m_grid->setFooterValue(QStringLiteral("Grup"), total);
        m_grid->setFooterValue(QStringLiteral("Summa"), total);
    });
}

void StockListArea::applyHideSoldOut()
{
    runGuarded(m_boxes, [this] {
        // The set is closed first so that the statement changes while no rows are being shown from
        // the old one.
        m_sets.Query1.close();
        m_sets.Query1.setStatement(m_zeroBox->isChecked() ? nonZeroStatement() : allRecordsStatement());
        m_sets.Query1.open();
    });
}

void StockListArea::applyFilterRow()
{
    runGuarded(m_boxes, [this] {
        // The filter is complete before Query1 is touched: a cell with an unreadable number or
        // date throws here and leaves the earlier filter and rows in place.
        const Filter filter = ListFilters::fromCells(ListFilters::cellsOf(*m_grid));
        m_sets.Query1.setFilter(filter);
        m_sets.Query1.refresh();
    });
}
