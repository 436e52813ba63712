/*
 * Cuts SQL scripts into single statements line by line, without parsing SQL: a statement ends only
 * where a trimmed line ends in a semicolon. parse() groups statements under their file markers,
 * while serverStatements() returns one flat list in script order.
 */
#include "storage/Schema.h"

#include "storage/Failure.h"

#include <QFile>
#include <QObject>
#include <QRegularExpression>

namespace Schema {

std::vector<TableFile> parse(const QString &text)
{
    static const QRegularExpression fileMarker(QStringLiteral("^--\\s*file:\\s*(\\S+)\\s*$"));
    std::vector<TableFile> files;
    QString pending;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Tested before the comment check below, since a marker is itself a "--" line and would be
        // skipped there.
        const auto marker = fileMarker.match(line.trimmed());
        if (marker.hasMatch()) {
            files.push_back({marker.captured(1), {}});
            pending.clear();
            continue;
        }
        // Skipping lines ahead of the first marker also keeps files.back() valid below.
        if (line.trimmed().startsWith(QLatin1String("--")) || files.empty())
            continue;
        pending += line + QLatin1Char('\n');
        // "a; b;" on one line stays one entry, and "a; -- note" leaves the statement open.
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            files.back().statements << pending.trimmed();
            pending.clear();
        }
    }
    return files;
}

QString builtIn()
{
    QFile file(QStringLiteral(":/storage/tables.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QObject::tr("В программе нет описания таблиц."));
    return QString::fromUtf8(file.readAll());
}

QStringList serverStatements()
{
    QFile file(QStringLiteral(":/storage/server_tables.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Failure(QObject::tr("В программе нет описания таблиц сервера."));
    QStringList statements;
    QString pending;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Blank lines are dropped even inside a statement, where parse() keeps them.
        if (line.trimmed().startsWith(QLatin1String("--")) || line.trimmed().isEmpty())
            continue;
        pending += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            statements << pending.trimmed();
            pending.clear();
        }
    }
    return statements;
}

} // namespace Schema
