#pragma once

#include "storage/RecordSet.h"

#include <QDate>
#include <QList>
#include <QString>

// The filters that the stock list's filter row and the date dialog write into a record set.
namespace ListFilters {

// What a filter cell holds and how its text is read.
struct Cell {
    enum class Kind {
        List,     // a value picked from the distinct values: the field equals it
        Text,     // a typed text: the field's text contains it
        Number,   // a typed number: the field equals it
        Date,     // a typed date dd.MM.yyyy: the field equals that day
    };
    QString field;
    QString title;   // for messages
    Kind kind = Kind::Text;
    QString text;
};

// The conjunction of the conditions of the non-empty cells. A number or date cell whose text is
// none ends with a Failure that names the column.
Filter fromCells(const QList<Cell> &cells);

// The stock records whose Data is that day.
Filter stockDay(const QDate &day);
// The invoices posted from the start of that day up to and including the start of the next one.
Filter journalDay(const QDate &day);

} // namespace ListFilters
