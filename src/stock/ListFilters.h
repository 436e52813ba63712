#pragma once

#include "storage/RecordSet.h"
#include "widgets/GridColumns.h"

#include <QDate>
#include <QList>
#include <QString>

class DataGrid;

// The filters that the stock list's filter row and the date dialog write into a record set.
namespace ListFilters {

// A filter cell: its column, the kind its column gives it, and the text it holds.
struct Cell {
    QString field;
    QString title; // for messages
    GridColumnSpec::FilterCell kind = GridColumnSpec::FilterCell::Text;
    QString text;
};

// The filter cells of the grid's columns, each of the kind its column describes, with its text.
QList<Cell> cellsOf(const DataGrid &grid);

// The conjunction of the conditions of the non-empty cells. A number or date cell whose text is
// none ends with a Failure that names the column.
Filter fromCells(const QList<Cell> &cells);

// The stock records whose Data is that day.
Filter stockDay(const QDate &day);
// The invoices posted from the start of that day up to and including the start of the next one.
Filter journalDay(const QDate &day);

} // namespace ListFilters
