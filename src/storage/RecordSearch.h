#pragma once

#include "storage/RecordStatement.h"

class Database;

// Finding a record set's rows by their values: asked of the tables in one query, never by reading
// the rows one by one.
namespace RecordSearch {

// The number of the first row from `from` on, in the order the statement shows them, that one of
// the filters accepts (all of its conditions), among the rows the statement's filter leaves; -1
// when none. Read afresh from the tables; a failed read ends with a Failure.
int firstRow(const Database &database, const RecordStatement &statement, const QList<Filter> &anyOf, int from);

} // namespace RecordSearch
