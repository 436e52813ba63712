#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The schema file the build makes the empty table files from (tables.sql): a line "-- file: <name>"
// starts the statements of one table file; every statement ends with a semicolon at a line's end.
namespace Schema {

struct TableFile {
    QString fileName;
    QStringList statements;
};

std::vector<TableFile> parse(const QString &text);

// The schema built into the program.
QString builtIn();
// The statements that make the program's tables on a database server (zarvo --server-setup), in
// their order; each ends with its semicolon.
QStringList serverStatements();

} // namespace Schema
