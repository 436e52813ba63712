/*
 * Fills a program folder with generated rows for benchmarks and measures the memory of the running
 * process. generateProgramFolder lays out new copies of the empty tables and inserts the rows;
 * addPendingLines comes after it, since it draws its lines from stock records that are already
 * there. The values are computed from the row number with no random source, so equal sizes give
 * equal rows. A table file that can't be copied, or a statement that fails while pending lines are
 * added, ends in a std::runtime_error.
 */
#include "BenchData.h"

#include "SampleData.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>
#include <unistd.h>

void generateProgramFolder(const QString &folder, const BenchSize &size)
{
    QDir root(folder);
    root.mkpath(QStringLiteral("Data"));
    root.mkpath(QStringLiteral("Recoil"));
    for (const char *name : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB", "Temp.db"}) {
        const QString file = root.filePath(QStringLiteral("Data/") + QString::fromLatin1(name));
        // QFile::copy doesn't overwrite an existing file, so a table left from an earlier call has
        // to go first.
        QFile::remove(file);
        if (!QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/") + QString::fromLatin1(name), file))
            throw std::runtime_error("cannot copy the empty table files");
        // The copy takes over the permissions of its source; the owner gets write access here so
        // that a read-only source still gives a table that can be filled.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    SampleTables tables(folder);
    // A recursive counter makes the rows inside the engine: fast even for half a million. It always
    // yields its first row, so a count of 0 still makes one row: the folders of the benchmarks
    // without invoices hold one header.
    const QString counter = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<:count) ");
    // 1000003 is prime, so article numbers don't repeat below that many rows: row 200 gets 1583800
    // % 1000003 = 583797. Every tenth record has quantity 0. The 7.0 forces real division, so row
    // 7 costs 2.0.
    tables.run(
        counter
            + QStringLiteral(
                "INSERT INTO ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data) "
                "SELECT 'Категория ' || (i % 40), 'Товар номер ' || i, 'Раздел ' || (i % 25), 'АРТ-' || (i * 7919 % 1000003), "
                "'Фирма ' || (i % 300), 'Страна ' || (i % 30), CASE WHEN i % 10 = 0 THEN 0 ELSE i % 500 END, "
                "(i % 9973) / 7.0 + 1, date('2004-01-01', '+' || (i % 3000) || ' days') FROM n"),
        {{QStringLiteral("count"), size.stockRecords}});
    tables.run(counter
                   + QStringLiteral(
                       "INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) "
                       "SELECT datetime('2004-01-01 08:00:00', '+' || (i * 13) || ' minutes'), 'Отправитель ' || (i % 200), "
                       "'Получатель ' || (i % 500), (i % 100000) / 3.0 FROM n"),
               {{QStringLiteral("count"), size.headers}});
    // Sootv stays within 1..headers: 100,000 headers and 500,000 lines give each header five
    // lines. With no headers, SQLite's i % 0 would be NULL and the line would belong to no header.
    if (size.headers > 0)
        tables.run(counter
                       + QStringLiteral(
                           "INSERT INTO Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                           "SELECT 1 + (i % :headers), 'Категория ' || (i % 40), 'Товар номер ' || i, 'Раздел ' || (i % 25), "
                           "'АРТ-' || i, 'Фирма ' || (i % 300), 'Страна ' || (i % 30), 1 + i % 50, (i % 9973) / 7.0 + 1 FROM n"),
                   {{QStringLiteral("count"), size.lines}, {QStringLiteral("headers"), size.headers}});
    tables.commit();
}

void addPendingLines(const QString &folder, int count, double kol, double stockKol)
{
    const QString connection = QStringLiteral("bench-pending");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("Data/Temp.db")));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        // Values go to the question marks in their order. Each statement has its own query, gone
        // before the connection closes.
        auto run = [&db](const QString &statement, const QVariantList &values) {
            QSqlQuery query(db);
            query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (!query.exec())
                throw std::runtime_error(query.lastError().text().toStdString());
        };
        // With the stock file attached, one connection can copy from it into Temp and update it by
        // the IDs in Temp.
        run(QStringLiteral("ATTACH DATABASE ? AS stock"), {QDir(folder).filePath(QStringLiteral("Data/ZarvoBase.DB"))});
        run(QStringLiteral("DELETE FROM Temp"), {});
        // Every stride-th record, from the middle of the first stride on.
        run(QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                           "SELECT ID, Name, Grup, Podgroup, Artikul, Firma, Strana, ?, Price FROM stock.ZarvoBase "
                           "WHERE ID % (SELECT MAX(COUNT(*) / ?, 1) FROM stock.ZarvoBase) = 1 LIMIT ?"),
            {kol, count, count});
        run(QStringLiteral("UPDATE stock.ZarvoBase SET Kol=? WHERE ID IN (SELECT ID FROM Temp)"), {stockKol});
        db.close();
    }
    // Qt wants no QSqlDatabase or query left on a connection when it is removed, hence the inner
    // block.
    QSqlDatabase::removeDatabase(connection);
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages: 2500 pages of 4096 bytes give 10000 kilobytes.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
