/*
 * Builds a temporary program folder and writes stock records and pending lines into its tables.
 * The IDs that addStock returns can be thinned out with sampleIds and handed to addPendingLines,
 * which looks the records up again by ID. Each write goes through withTable, on a connection and
 * in a transaction of its own. The random choices start from seeds, so the same arguments give the
 * same choices on each run.
 */
#include "StockData.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// Runs work on a connection of its own to one table file, inside one transaction.
void withTable(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    // A new name for each call keeps addDatabase from replacing a connection that is still in use
    // under the same name.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open() || !db.transaction())
            throw std::runtime_error(db.lastError().text().toStdString());
        work(db);
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.close();
    }
    // The block above has to end first: a connection should be removed when no QSqlDatabase object
    // refers to it.
    QSqlDatabase::removeDatabase(name);
}

// Turns a failed statement into an exception. The query stays prepared, so callers bind new values
// and run it again.
void run(QSqlQuery &query)
{
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

} // namespace

BenchProgramFolder::BenchProgramFolder()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("Data"));
    root.mkpath(QStringLiteral("Recoil"));
    for (const char *name : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB", "Temp.db"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/") + file, dataFile(file)))
            throw std::runtime_error("cannot copy the empty table files");
        QFile(dataFile(file)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QVector<int> BenchProgramFolder::addStock(int count, double kol, quint32 seed) const
{
    static const QStringList categories{QStringLiteral("Бытовая химия"), QStringLiteral("Инструмент"),
                                        QStringLiteral("Канцелярия"), QStringLiteral("Посуда"),
                                        QStringLiteral("Электротовары"), QStringLiteral("Продукты")};
    static const QStringList makers{QStringLiteral("ООО «Альфа»"), QStringLiteral("Bosch"), QStringLiteral("ЗАО \"Заря\""),
                                    QStringLiteral("O'Neill"), QStringLiteral("Фабрика №3")};
    static const QStringList countries{QStringLiteral("Россия"), QStringLiteral("Германия"), QStringLiteral("Китай"),
                                       QStringLiteral("Беларусь")};
    QVector<int> ids;
    ids.reserve(count);
    // The sequence follows from the seed, and the draws are taken in the order of the binds below.
    // Moving or adding a draw changes the rows made from the same seed.
    QRandomGenerator random(seed);
    withTable(dataFile(QStringLiteral("ZarvoBase.DB")), [&](QSqlDatabase &db) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < count; ++i) {
            insert.addBindValue(categories.at(int(random.bounded(categories.size()))));
            // The number starts at 0 in every call, so a second call on the same folder repeats
            // the names and articles of the first.
            insert.addBindValue(QStringLiteral("Товар %1").arg(i));
            insert.addBindValue(QStringLiteral("Раздел %1").arg(random.bounded(40)));
            insert.addBindValue(QStringLiteral("А-%1").arg(100000 + i));
            insert.addBindValue(makers.at(int(random.bounded(makers.size()))));
            insert.addBindValue(countries.at(int(random.bounded(countries.size()))));
            insert.addBindValue(kol);
            // bounded excludes its limit, so prices run from 0.01 to 5000.00.
            insert.addBindValue(double(1 + random.bounded(500000)) / 100.0);
            // Days stop at 28 and are padded to two digits: 7 gives 2004-01-07.
            insert.addBindValue(QStringLiteral("2004-01-%1").arg(1 + random.bounded(28), 2, 10, QLatin1Char('0')));
            run(insert);
            ids << insert.lastInsertId().toInt();
        }
    });
    return ids;
}

void BenchProgramFolder::addPendingLines(const QVector<int> &stockIds, double kol) const
{
    // The lines wait in memory between the two steps, because stock and working table are separate
    // files with a connection each.
    QVector<QVariantList> lines;
    lines.reserve(stockIds.size());
    withTable(dataFile(QStringLiteral("ZarvoBase.DB")), [&](QSqlDatabase &db) {
        QSqlQuery select(db);
        select.prepare(QStringLiteral("SELECT ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Price FROM ZarvoBase WHERE ID=?"));
        for (int id : stockIds) {
            select.addBindValue(id);
            run(select);
            if (!select.next())
                throw std::runtime_error("no such stock record");
            QVariantList line;
            for (int column = 0; column < 8; ++column)
                line << select.value(column);
            // Column 7 read from the stock is the price. Putting the quantity in at 7 moves the
            // price to 8, which is the order Kol, Price of the INSERT below.
            line.insert(7, kol);
            lines << line;
            // Ends the read, so that no select is still active when the transaction commits.
            select.finish();
        }
    });
    withTable(dataFile(QStringLiteral("Temp.db")), [&](QSqlDatabase &db) {
        QSqlQuery empty(db);
        empty.prepare(QStringLiteral("DELETE FROM Temp"));
        run(empty);
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariantList &line : lines) {
            for (const QVariant &value : line)
                insert.addBindValue(value);
            run(insert);
        }
    });
}

QVector<int> sampleIds(const QVector<int> &ids, int count, quint32 seed)
{
    QVector<int> shuffled = ids;
    QRandomGenerator random(seed);
    // A Fisher-Yates shuffle: i + 1 is excluded, so an element may also stay where it is. For five
    // IDs, i goes from 4 down to 1; for none or one the loop doesn't run.
    for (int i = int(shuffled.size()) - 1; i > 0; --i)
        std::swap(shuffled[i], shuffled[int(random.bounded(i + 1))]);
    // Asking for more IDs than there are gives all of them. The result has no duplicates as long
    // as ids has none.
    shuffled.resize(std::min<qsizetype>(count, shuffled.size()));
    return shuffled;
}
