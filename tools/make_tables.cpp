// Makes the empty table files of the program folder from the schema file.
// Usage: zarvo_make_tables <schema file> <data folder>
// A table file that exists already is left alone, so rebuilding never destroys data.

#include "storage/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Builds the database under a temporary name and renames it once every statement has succeeded, so
// a half-built file never sits at the path main() tests for existence.
bool makeTableFile(const QString &path, const QStringList &statements)
{
    const QString temporary = path + QStringLiteral(".new");
    // SQLite would open a leftover from an interrupted run as an existing database, and its old
    // tables could clash with the statements.
    QFile::remove(temporary);
    bool ok = true;
    {
        // The enclosing block destroys db and query before removeDatabase(), which needs the
        // connection to have no users left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(temporary);
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(temporary), qPrintable(db.lastError().text()));
            ok = false;
        }
        QSqlQuery query(db);
        // In this mode SQLite keeps no separate write-ahead log, so renaming the one file moves
        // all the data.
        if (ok)
            ok = query.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        for (const QString &statement : statements) {
            if (!ok)
                break;
            if (!query.exec(statement)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    // QFile::rename() does not overwrite: if path has appeared meanwhile, it returns false and the
    // new file is dropped.
    if (ok)
        ok = QFile::rename(temporary, path);
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so two operands give 3.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zarvo_make_tables <schema file> <data folder>\n");
        return 2;
    }
    QFile schema(args.at(1));
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const auto files = Schema::parse(QString::fromUtf8(schema.readAll()));
    QDir dataFolder(args.at(2));
    if (!dataFolder.mkpath(QStringLiteral(".")))
        return 1;
    for (const Schema::TableFile &file : files) {
        const QString path = dataFolder.filePath(file.fileName);
        if (QFileInfo::exists(path))
            continue;
        // Files finished before a failure stay, and the next run skips them and carries on from
        // there.
        if (!makeTableFile(path, file.statements))
            return 1;
    }
    return 0;
}
