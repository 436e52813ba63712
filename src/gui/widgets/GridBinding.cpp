/*
 * Connects a grid's signals and search hook to a record set, so that selection, sorting and
 * finding act on the records. Each function installs its callbacks once and returns; the work
 * happens later, when they are called. They hold references to the objects passed in, so those
 * must outlive their use by the callbacks.
 */
#include "gui/widgets/GridBinding.h"

#include "gui/widgets/DataGrid.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "storage/RecordSet.h"

#include <QPointer>

namespace GridBinding {

void followCurrentRow(DataGrid &grid, RecordSet &recordSet)
{
    recordSet.setOnScreen([grid = QPointer<DataGrid>(&grid)] { return grid && grid->isVisible(); });
    // The comparison ends the echo between the two handlers: if the grid selects row 5 and the
    // record set reports 5 back, the grid is already there. A row of -1 is not passed on.
    QObject::connect(&grid, &DataGrid::currentRowChanged, &recordSet, [&recordSet](int row) {
        if (row >= 0 && row != recordSet.currentRow())
            recordSet.moveTo(row);
    });
    QObject::connect(&recordSet, &RecordSet::currentRowChanged, &grid, [&grid](int row) {
        if (row >= 0 && row != grid.currentRow())
            grid.setCurrentRow(row);
    });
    QObject::connect(&recordSet, &RecordSet::busyChanged, &grid, [&grid](bool busy) {
        if (busy)
            grid.setCursor(Qt::WaitCursor);
        else
            grid.unsetCursor();
    });
}

void sortByTitles(DataGrid &grid, RecordSet &recordSet, MessageBoxes &boxes)
{
    QObject::connect(&grid, &DataGrid::sortRequested, &recordSet,
                     [&recordSet, &boxes](const QString &field, Qt::SortOrder order) {
                         runGuarded(boxes, [&] {
                             recordSet.setSort(field, order);
                             recordSet.refresh();
                         });
                     });
}

void findInRecordSet(DataGrid &grid, RecordSetModel &model, MessageBoxes &boxes)
{
    grid.setSearchHook([&model, &boxes](const QStringList &fields, const QString &text, Qt::CaseSensitivity sensitivity,
                                        int fromRow) -> std::optional<int> {
        int row = -1;
        // A failed search gives no value, which the grid tells apart from -1, nothing found.
        if (!runGuarded(boxes, [&] { row = model.recordSet().findRow(model.cellsShowing(fields, text, sensitivity), fromRow); }))
            return std::nullopt;
        return row;
    });
}

} // namespace GridBinding
