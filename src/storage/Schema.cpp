#include "storage/Schema.h"

#include "storage/Failure.h"

#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace Schema {

std::vector<TableFile> parse(const QString &text)
{
    static const QRegularExpression fileMarker(QStringLiteral("^--\\s*file:\\s*(\\S+)\\s*$"));
    std::vector<TableFile> files;
    QString pending;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const auto marker = fileMarker.match(line.trimmed());
        if (marker.hasMatch()) {
            files.push_back({marker.captured(1), {}});
            pending.clear();
            continue;
        }
        if (line.trimmed().startsWith(QLatin1String("--")) || files.empty())
            continue;
        pending += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            files.back().statements << pending.trimmed();
            pending.clear();
        }
    }
    return files;
}

QMap<QString, QStringList> columns()
{
    QFile file(QStringLiteral(":/storage/tables.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QObject::tr("В программе нет описания таблиц."));
    const std::vector<TableFile> files = parse(QString::fromUtf8(file.readAll()));

    // The engine itself reads the column definitions: the tables are made in memory, never in a file.
    QMap<QString, QStringList> columns;
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        bool ok = db.open();
        QSqlQuery query(db);
        for (const TableFile &tableFile : files) {
            for (const QString &statement : tableFile.statements)
                ok = ok && query.exec(statement);
        }
        ok = ok && query.exec(QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                                             "WHERE m.type='table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name, p.cid"));
        while (ok && query.next())
            columns[query.value(0).toString()] << query.value(1).toString();
        ok = ok && !query.lastError().isValid();
        query.finish();
        db.close();
        if (!ok)
            columns.clear();
    }
    QSqlDatabase::removeDatabase(name);
    if (columns.isEmpty())
        throw Failure(QObject::tr("Описание таблиц в программе не читается."));
    return columns;
}

} // namespace Schema
