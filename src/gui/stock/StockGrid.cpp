/*
 * Prepares a grid for stock records: columns and model first, then filter lists, footer and
 * colours, and last the bindings between the grid and the model's record set.
 */
#include "gui/stock/StockGrid.h"

#include "gui/stock/GoodsColumns.h"
#include "gui/stock/ReferenceLists.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/GridBinding.h"
#include "gui/widgets/RecordSetModel.h"

#include <QApplication>

namespace StockGrid {

void showStockRecords(DataGrid &grid, RecordSetModel &model, const QList<GridColumnSpec> &columns, StockLists &lists,
                      MessageBoxes &boxes)
{
    GoodsColumns::setForms(model, columns);
    grid.setColumns(columns);
    grid.setModel(&model);
    // Must follow setColumns: the grid finds a filter cell by its field and ignores a field it has
    // no column for.
    ReferenceLists::offerInFilterCells(grid, lists);
    grid.setFooterRowCount(1);
    grid.setCellsColor(QApplication::palette().color(QPalette::ToolTipBase));
    grid.setTitleColor(QColor(240, 251, 255));
    grid.setFooterColor(QApplication::palette().color(QPalette::Window));
    GridBinding::sortByTitles(grid, model.recordSet(), boxes);
    GridBinding::followCurrentRow(grid, model.recordSet());
    GridBinding::findInRecordSet(grid, model, boxes);
}

} // namespace StockGrid
