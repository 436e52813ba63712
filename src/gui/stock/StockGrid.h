#pragma once

#include "gui/widgets/GridColumns.h"

#include <QList>

class DataGrid;
class MessageBoxes;
class RecordSetModel;
class StockLists;

// What the grids of stock records share: the stock list and the backup view.
namespace StockGrid {

// Shows the model's stock records in the grid with these columns, the goods columns' values in
// their forms (GoodsColumns::setForms); the drop-downs of the filter row offer the reference lists of
// the stock table; one footer row; the cells' pale background and the colours of titles and footer.
// A title click sorts the model's record set, the grid's row follows its current row and back,
// and the find dialog searches it; a failure of these is shown in the error box.
void showStockRecords(DataGrid &grid, RecordSetModel &model, const QList<GridColumnSpec> &columns, StockLists &lists,
                      MessageBoxes &boxes);

} // namespace StockGrid
