#pragma once

class DataGrid;
class MessageBoxes;
class RecordSet;
class RecordSetModel;

// Ties a data grid to the record set it shows.
namespace GridBinding {

// The grid's selected row and the record set's current row move together, both ways. While the
// record set reads rows the grid waits for in the background, the wait cursor shows over the grid;
// those rows are read before the figures of every list.
void followCurrentRow(DataGrid &grid, RecordSet &recordSet);

// A click on a sortable title reads the record set again ordered by that field.
void sortByTitles(DataGrid &grid, RecordSet &recordSet, MessageBoxes &boxes);

// The find dialog of the grid searches the record set of the model in one query, over the rows
// the record set shows and in their order; a failed search is shown in the error box.
void findInRecordSet(DataGrid &grid, RecordSetModel &model, MessageBoxes &boxes);

} // namespace GridBinding
