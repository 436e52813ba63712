#pragma once

#include "storage/FilterEntry.h"
#include "storage/RecordSet.h"

#include <QDate>
#include <QList>
#include <QString>

// The filters that the stock list's filter row and the date dialog write into a record set.
namespace ListFilters {

// A filter cell: its column, the kind its column gives it, and the text it holds.
using Cell = FilterEntry;

// The conjunction of the conditions of the non-empty cells. A number or date cell whose text is
// none ends with a Failure that names the column.
Filter fromCells(const QList<Cell> &cells);

// The stock records whose Data is that day.
Filter stockDay(const QDate &day);
// The invoices posted from the start of that day up to and including the start of the next one.
Filter journalDay(const QDate &day);

} // namespace ListFilters
