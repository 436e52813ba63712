/*
 * Gives four filter cells their drop-down lists, each through a new model parented to the grid, so
 * the models are destroyed together with it.
 */
#include "stock/ReferenceLists.h"

#include "storage/RecordSets.h"
#include "widgets/DataGrid.h"
#include "widgets/RecordSetModel.h"

namespace ReferenceLists {

void offerInFilterCells(DataGrid &grid, RecordSets &sets)
{
    const std::pair<const char *, RecordSet *> lists[] = {
        {"Name", &sets.Query8}, {"Podgroup", &sets.Query10}, {"Firma", &sets.Query12}, {"Strana", &sets.Query13}};
    for (const auto &[field, list] : lists)
        grid.setFilterListModel(QString::fromLatin1(field), new RecordSetModel(*list, &grid));
}

} // namespace ReferenceLists
