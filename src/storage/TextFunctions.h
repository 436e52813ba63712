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

// zarvo_fold(text): the text with its letter case folded; empty stays empty, NULL stays NULL.
inline constexpr char foldName[] = "zarvo_fold";
// zarvo_sort_key(value): for a text the BLOB key of its dictionary order; any other value as it is,
// so numbers sort as numbers before the texts.
inline constexpr char sortKeyName[] = "zarvo_sort_key";

// Registers both functions on an open SQLite connection; a Failure when the engine refuses.
void registerOn(const QSqlDatabase &connection);

// The same rules on this side of the engine.
QString fold(const QString &text);
QByteArray sortKey(const QString &text);

} // namespace TextFunctions
