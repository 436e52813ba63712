/*
 * Gives four filter cells of a grid their drop-down values, pairing each goods field with one
 * record set of the stock lists and wrapping that set in a new model.
 */
#include "gui/stock/ReferenceLists.h"

#include "gui/widgets/DataGrid.h"
#include "gui/widgets/RecordSetModel.h"
#include "stock/StockLists.h"

namespace ReferenceLists {

void offerInFilterCells(DataGrid &grid, StockLists &stock)
{
    const std::pair<const char *, RecordSet *> lists[] = {
        {"Name", &stock.categories}, {"Podgroup", &stock.sections}, {"Firma", &stock.makers}, {"Strana", &stock.countries}};
    for (const auto &[field, list] : lists)
        grid.setFilterListModel(QString::fromLatin1(field), new RecordSetModel(*list, &grid));
}

} // namespace ReferenceLists
