#include "stock/StockListArea.h"

#include "stock/ListFilters.h"
#include "stock/ReferenceLists.h"
#include "widgets/RecordSetModel.h"
#include "storage/RecordSets.h"
#include "storage/TextForms.h"
#include "widgets/DataGrid.h"
#include "widgets/GridBinding.h"
#include "widgets/Looks.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {

using GridColumn = DataGrid::ColumnSpec;
using Kind = ListFilters::Cell::Kind;

struct StockColumn {
    GridColumn grid;
    Kind filterKind;
};

QList<StockColumn> stockColumns()
{
    const auto column = [](const char *field, const QString &title, int width, DataGrid::FilterCell filter, Kind kind) {
        return StockColumn{DataGrid::column(field, title, width, filter), kind};
    };
    using F = DataGrid::FilterCell;
    QList<StockColumn> columns = {
        column("Name", QObject::tr("Категория"), 94, F::List, Kind::List),
        column("Grup", QObject::tr("Наименование"), 181, F::Text, Kind::Text),
        column("Podgroup", QObject::tr("Раздел"), 121, F::List, Kind::List),
        column("Artikul", QObject::tr("Артикул"), 115, F::Text, Kind::Text),
        column("Firma", QObject::tr("Фирма"), 114, F::List, Kind::List),
        column("Strana", QObject::tr("Страна"), 119, F::List, Kind::List),
        column("Kol", QObject::tr("Кол-во"), -1, F::Text, Kind::Number),
        column("Price", QObject::tr("Цена за ед."), -1, F::Text, Kind::Number),
        column("Summa", QObject::tr("Всего"), -1, F::None, Kind::Number),
        column("Data", QObject::tr("Дата"), -1, F::Text, Kind::Date),
    };
    columns[0].grid.footer = DataGrid::Footer::StaticText;
    columns[0].grid.footerText = QObject::tr("Итого:");
    columns[0].grid.footerAlignment = Qt::AlignRight | Qt::AlignVCenter;
    for (int sum : {1, 8}) {
        columns[sum].grid.footer = DataGrid::Footer::Sum;
        columns[sum].grid.footerWordWrap = true;
    }
    columns[3].grid.tooltipWhenNarrow = true;
    columns[8].grid.sortable = false;
    return columns;
}

} // namespace

QString StockListArea::allRecordsStatement() { return QStringLiteral("Select * From ZarvoBase"); }
// The quantity is a number: sold-out goods are those whose quantity compares equal to 0.
QString StockListArea::nonZeroStatement() { return QStringLiteral("Select * From ZarvoBase WHERE Kol<>0"); }

StockListArea::StockListArea(RecordSets &sets, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_sets(sets), m_boxes(boxes), m_model(new RecordSetModel(sets.Query1, this)),
      m_grid(new DataGrid(this)), m_zeroBox(new QCheckBox(tr("Убрать нулевые значения"), this))
{
    m_model->setForm(QStringLiteral("Kol"), RecordSetModel::Form::Number);
    m_model->setForm(QStringLiteral("Price"), RecordSetModel::Form::Money);
    m_model->setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);
    m_model->setForm(QStringLiteral("Data"), RecordSetModel::Form::Date);

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setAccessibleName(tr("Склад"));
    QList<GridColumn> columns;
    for (const StockColumn &column : stockColumns())
        columns << column.grid;
    m_grid->setColumns(columns);
    m_grid->setModel(m_model);
    ReferenceLists::offerInFilterCells(*m_grid, sets);
    m_grid->setFooterRowCount(1);
    // The wheel walks the list row by row, so the current-record panel can follow it.
    m_grid->setWheelMovesCurrentRow(true);
    // The list comes in the table's stored order until a title is clicked.
    m_grid->setSortMarker(QStringLiteral("Name"), Qt::AscendingOrder);
    m_grid->setCellsColor(QApplication::palette().color(QPalette::ToolTipBase));
    m_grid->setTitleColor(QColor(240, 251, 255));
    m_grid->setFooterColor(QApplication::palette().color(QPalette::Window));
    connect(m_grid, &DataGrid::filterApplied, this, &StockListArea::DBGridEh1ApplyFilter);
    GridBinding::sortByTitles(*m_grid, sets.Query1, boxes);
    GridBinding::followCurrentRow(*m_grid, sets.Query1);
    GridBinding::findInRecordSet(*m_grid, *m_model, boxes);
    connect(&sets.Query1, &RecordSet::opened, this, &StockListArea::updateTotals);
    connect(&sets.Query1, &RecordSet::closed, this, &StockListArea::updateTotals);

    m_zeroBox->setObjectName(QStringLiteral("CheckBox1"));
    m_zeroBox->setToolTip(tr("Не отображать товар с нулевым количеством"));
    Looks::boldColoured(m_zeroBox, Qt::blue);
    connect(m_zeroBox, &QCheckBox::toggled, this, &StockListArea::CheckBox1Click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    updateTotals();
}

void StockListArea::updateTotals()
{
    runGuarded(m_boxes, [this] {
        const QString total = m_sets.Query1.isOpen() ? TextForms::money(m_sets.Query1.sum(QStringLiteral("Summa"))) : QString();
        m_grid->setFooterValue(QStringLiteral("Grup"), total);
        m_grid->setFooterValue(QStringLiteral("Summa"), total);
    });
}

void StockListArea::CheckBox1Click()
{
    runGuarded(m_boxes, [this] {
        m_sets.Query1.close();
        m_sets.Query1.setStatement(m_zeroBox->isChecked() ? nonZeroStatement() : allRecordsStatement());
        m_sets.Query1.open();
    });
}

void StockListArea::DBGridEh1ApplyFilter()
{
    runGuarded(m_boxes, [this] {
        QList<ListFilters::Cell> cells;
        for (const StockColumn &column : stockColumns()) {
            if (column.grid.filter != DataGrid::FilterCell::None)
                cells << ListFilters::Cell{column.grid.field, column.grid.title, column.filterKind,
                                           m_grid->filterText(column.grid.field)};
        }
        const Filter filter = ListFilters::fromCells(cells);
        m_sets.Query1.setFilter(filter);
        m_sets.Query1.refresh();
    });
}
