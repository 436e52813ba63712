#pragma once

#include "storage/RecordSet.h"

#include <QString>

// The filter that the journal's five filter cells make.
namespace JournalFilter {

struct Cells {
    QString code;      // "Номер"
    QString sender;    // "Отправитель"
    QString recipient; // "Получатель"
    QString total;     // "На сумму"
    QString date;      // "Дата": a date, optionally with a time of day
};

// The typed text of the "Дата" cell with a leading comparison operator taken off.
QString dateText(const QString &cell);
// Whether the "Дата" cell can be read as a date (empty counts as readable: no condition).
bool isReadableDate(const QString &cell);

// The four text cells each give "field equals the text"; the date gives the span from v up to and
// including v plus one day at midnight, or v plus one second otherwise. Throws a Failure when a
// cell cannot be read ("Номер" or "На сумму" not a number, "Дата" not a date).
Filter build(const Cells &cells);

} // namespace JournalFilter
