#pragma once

class DataGrid;
class StockLists;

namespace ReferenceLists {

// The list filter cells of the category, section, maker and country columns offer the distinct
// values of the stock table (Query8, Query10, Query12, Query13).
void offerInFilterCells(DataGrid &grid, StockLists &stock);

} // namespace ReferenceLists
