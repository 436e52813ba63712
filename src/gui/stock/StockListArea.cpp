#include "gui/stock/StockListArea.h"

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

namespace {

using GridColumn = DataGrid::ColumnSpec;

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

StockListArea::StockListArea(StockLists &lists, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_lists(lists), m_boxes(boxes), m_model(new RecordSetModel(lists.list, this)), m_grid(new DataGrid(this)),
      m_zeroBox(new QCheckBox(tr("Убрать нулевые значения"), this))
{
    m_grid->setObjectName(StockObjectNames::stockGrid);
    m_grid->setAccessibleName(tr("Склад"));
    StockGrid::showStockRecords(*m_grid, *m_model, stockColumns(), lists, boxes);
    // The wheel walks the list row by row, so the current-record panel can follow it.
    m_grid->setWheelMovesCurrentRow(true);
    // The list comes in the table's stored order until a title is clicked.
    m_grid->setSortMarker(QStringLiteral("Name"), Qt::AscendingOrder);
    connect(m_grid, &DataGrid::filterApplied, this, &StockListArea::applyFilterRow);
    connect(&lists.list, &RecordSet::opened, this, &StockListArea::updateTotals);
    connect(&lists.list, &RecordSet::closed, this, &StockListArea::updateTotals);

    m_zeroBox->setObjectName(StockObjectNames::hideSoldOutBox);
    m_zeroBox->setToolTip(tr("Не отображать товар с нулевым количеством"));
    Looks::boldColoured(m_zeroBox, Qt::blue);
    connect(m_zeroBox, &QCheckBox::toggled, this, &StockListArea::applyHideSoldOut);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    updateTotals();
}

void StockListArea::updateTotals()
{
    runGuarded(m_boxes, [this] {
        const QString total = m_lists.list.isOpen() ? TextForms::money(m_lists.list.sum(QStringLiteral("Summa"))) : QString();
        m_grid->setFooterValue(QStringLiteral("Grup"), total);
        m_grid->setFooterValue(QStringLiteral("Summa"), total);
    });
}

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
