#pragma once

class DataGrid;
class MessageBoxes;
class RecordSet;

// Ties a data grid to the record set it shows.
namespace GridBinding {

// The grid's selected row and the record set's current row move together, both ways.
void followCurrentRow(DataGrid &grid, RecordSet &recordSet);

// A click on a sortable title reads the record set again ordered by that field.
void sortByTitles(DataGrid &grid, RecordSet &recordSet, MessageBoxes &boxes);

} // namespace GridBinding
