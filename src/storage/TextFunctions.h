#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QSqlDatabase;

// The functions a connection is given so that texts compare as Russian users expect: letter case
// folded for matching (Cyrillic as Latin), and a key that sorts texts in Russian dictionary order
// (letter case only breaks ties, "ё" beside "е", digits before Cyrillic before Latin).
// They live on the connection only: nothing in a table file refers to them, so a plain sqlite3
// reads and writes the files as ever.
namespace TextFunctions {

// zarvo_contains(text, part): 1 when the text holds the part with letter case folded on both
// sides, else 0; NULL when either is NULL.
inline constexpr char containsName[] = "zarvo_contains";
// zarvo_sort_key(value): for a text the BLOB key of its dictionary order; any other value as it is,
// so numbers sort as numbers before the texts.
inline constexpr char sortKeyName[] = "zarvo_sort_key";

// The collation zarvo_ru: texts compare as their zarvo_sort_key keys do, without the keys being
// made, so a sort by it stops at the first letter two texts differ in.
inline constexpr char collationName[] = "zarvo_ru";

// zarvo_value_list(value), an aggregate: the values of a group as one BLOB, for zarvo_ranked.
inline constexpr char valueListName[] = "zarvo_value_list";
// zarvo_ranked(list), a table of the values of such a list: zarvo_value, and zarvo_rank, its place
// in the order of the collation (equal values share it), in the order of the ranks when asked for.
inline constexpr char rankedName[] = "zarvo_ranked";

// Registers the functions on an open SQLite connection; a Failure when the engine refuses.
void registerOn(const QSqlDatabase &connection);

// The same rules on this side of the engine: the text with its letter case folded, and the key.
QString fold(const QString &text);
QByteArray sortKey(const QString &text);

// Where a column of a statement's result comes from: the table file's schema, the table and its
// column; rowKey when that column is the table's INTEGER PRIMARY KEY, the key the table keeps its
// rows by (an index gives the rows of one value in its order).
struct ColumnOrigin {
    QString schema;
    QString table;
    QString column;
    bool rowKey = false;
};
// The origins of the columns of a statement (prepared, not run); none for a column that is no
// table's column, and no columns at all where the engine cannot prepare the statement.
std::vector<std::optional<ColumnOrigin>> columnOrigins(const QSqlDatabase &connection, const QString &sql);

// Runs `run` (statements on the connection) with the engine stopping any statement once it has
// taken about `steps` steps of its own; whether run finished before that.
bool finishesWithin(const QSqlDatabase &connection, int steps, const std::function<void()> &run);

} // namespace TextFunctions
