#pragma once

#include <QByteArray>
#include <QString>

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

// Registers the functions on an open SQLite connection; a Failure when the engine refuses.
void registerOn(const QSqlDatabase &connection);

// The same rules on this side of the engine: the text with its letter case folded, and the key.
QString fold(const QString &text);
QByteArray sortKey(const QString &text);

} // namespace TextFunctions
