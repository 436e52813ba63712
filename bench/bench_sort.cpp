// The stock list sorted in Russian order at 1,000,000 records: the first page of rows a title click
// reads, by an indexed column (Grup, Name) and by one without an index (Artikul), beside raw SQLite
// (and libpq) sorting the same rows in code-point order without an index.
//
// The stock table is copied from a program folder of that size (ZARVO_BENCH_STOCK names its
// ZarvoBase.DB; /tmp/big/Data/ZarvoBase.DB by default, as `zarvo_generate <folder> 1000000 …`
// makes it), or generated here when there is none.

#include "BenchServer.h"
#include "BenchWindow.h"

#include "gui/app/MainWindow.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Places.h"
#include "storage/RecordStatement.h"
#include "storage/ServerConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int pageRows = 256;
constexpr int stockRecords = 1'000'000;

QString stockSource()
{
    const QString named = qEnvironmentVariable("ZARVO_BENCH_STOCK");
    return named.isEmpty() ? QStringLiteral("/tmp/big/Data/ZarvoBase.DB") : named;
}

const QString &folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString source = stockSource();
        if (!QFile::exists(source)) {
            std::fprintf(stderr, "%s is missing: generating %d stock records\n", qPrintable(source), stockRecords);
            generateProgramFolder(dir.path(), {stockRecords, 0, 0});
            return dir.path();
        }
        generateProgramFolder(dir.path(), {1, 1, 1});
        const QString stock = QDir(dir.path()).filePath(QStringLiteral("Data/ZarvoBase.DB"));
        QFile::remove(stock);
        if (!QFile::copy(source, stock))
            throw std::runtime_error("cannot copy the stock table");
        QFile(stock).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return dir.path();
    }();
    return path;
}

// What the benchmarks keep for the whole run, let go before the server stops.
struct Kept {
    std::unique_ptr<Database> folder;
    std::unique_ptr<Database> server;
    std::unique_ptr<PgConnection> rawServer;
};

Kept &kept()
{
    static Kept kept;
    return kept;
}

// The program's connection to the folder's tables, as the lists read them.
Database &folderDatabase()
{
    auto &database = kept().folder;
    if (!database) {
        database = std::make_unique<Database>(QStringLiteral("bench-sort"));
        database->connect(Places(folder()));
    }
    return *database;
}

// The stock list's statement over every record, sorted by the field as a title click sorts it.
RecordStatement sortedStock(const Database &database, const QString &field)
{
    RecordStatement statement(QStringLiteral("Query1"));
    statement.setText(StockLists::allRecordsStatement());
    statement.setKeyField(QStringLiteral("ID"));
    statement.setSort(field, Qt::AscendingOrder);
    statement.describe(database);
    return statement;
}

// Reads the first page of the sorted list with every value, as the grid's first screen does.
void readFirstPage(benchmark::State &state, const Database &database, const QString &field)
{
    const RecordStatement statement = sortedStock(database, field);
    const QString sql = statement.pageText();
    for (auto _ : state) {
        int rows = 0;
        statement.select(database, sql, RecordStatement::pageValues(pageRows, 0), [&rows](QSqlQuery &query) {
            while (query.next()) {
                for (int i = 0; i < 10; ++i)
                    benchmark::DoNotOptimize(query.value(i));
                ++rows;
            }
        });
        if (rows != pageRows)
            state.SkipWithError("the first page is short");
    }
}

void oursFolder(benchmark::State &state, const QString &field)
{
    readFirstPage(state, folderDatabase(), field);
}

void rawFolder(benchmark::State &state, const QString &field)
{
    runRaw(state, folder(), [&field](QSqlQuery &query) {
        query.exec(QStringLiteral("SELECT * FROM ZarvoBase ORDER BY +%1 LIMIT %2").arg(field).arg(pageRows));
        while (query.next())
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(query.value(i));
    });
}

// Every row in the order shown, as printing and export read them, beside raw SQLite.
void oursEveryRow(benchmark::State &state, const QString &field)
{
    const Database &database = folderDatabase();
    const RecordStatement statement = sortedStock(database, field);
    const QString sql = statement.rowsText({QStringLiteral("ID"), field});
    for (auto _ : state) {
        statement.select(database, sql, {}, [](QSqlQuery &query) {
            while (query.next())
                benchmark::DoNotOptimize(query.value(0));
        });
    }
}
void rawEveryRow(benchmark::State &state, const QString &field)
{
    runRaw(state, folder(), [&field](QSqlQuery &query) {
        query.exec(QStringLiteral("SELECT ID, %1 FROM ZarvoBase ORDER BY +%1, ID").arg(field));
        while (query.next())
            benchmark::DoNotOptimize(query.value(0));
    });
}

// What opening the list first costs now: its columns described, the columns whose values are
// walked found.
void describeStock(benchmark::State &state)
{
    const Database &database = folderDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(sortedStock(database, QStringLiteral("Grup")).pageText());
}

// A title click in the main window: the list sorted anew and its first screen painted.
void titleClick(benchmark::State &state, const QString &field)
{
    MainWindow &window = benchWindow(folder());
    RecordSet &stock = window.stockLists().list;
    for (auto _ : state) {
        stock.setSort(field, Qt::AscendingOrder);
        stock.refresh();
        QApplication::processEvents();
    }
    stock.clearSort();
    stock.refresh();
}

// ---- The server ----

const QString &serverDatabase()
{
    static const QString connection = setUpServerDatabase(folder());
    return connection;
}

Database &serverConnection()
{
    auto &database = kept().server;
    if (!database) {
        database = std::make_unique<Database>(QStringLiteral("bench-sort-server"));
        database->connectToServer(ServerConnection::parse(serverDatabase()), Places(folder()).workingTablePath());
    }
    return *database;
}

PgConnection &rawServer()
{
    auto &connection = kept().rawServer;
    if (!connection)
        connection = std::make_unique<PgConnection>(serverDatabase());
    return *connection;
}

void oursServer(benchmark::State &state, const QString &field)
{
    readFirstPage(state, serverConnection(), field);
}

void rawServerSort(benchmark::State &state, const QString &field)
{
    // The database's own collation is C.UTF-8, which its indexes keep: "C" names another one.
    const std::string sql =
        "SELECT * FROM zarvobase ORDER BY " + field.toLower().toStdString() + " COLLATE \"C\" LIMIT " + std::to_string(pageRows);
    for (auto _ : state) {
        const PgConnection::Result result = rawServer().exec(sql);
        for (int row = 0; row < result.rows(); ++row)
            for (int column = 0; column < result.columns(); ++column)
                benchmark::DoNotOptimize(result.text(row, column));
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const QString &field : {QStringLiteral("Grup"), QStringLiteral("Name"), QStringLiteral("Artikul")}) {
        const std::string name = field.toStdString();
        benchmark::RegisterBenchmark(("folder/ours/" + name).c_str(), oursFolder, field)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("folder/raw/" + name).c_str(), rawFolder, field)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("window/titleClick/" + name).c_str(), titleClick, field)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("folder/describe", describeStock)->Unit(benchmark::kMillisecond);
    for (const QString &field : {QStringLiteral("Grup"), QStringLiteral("Artikul")}) {
        const std::string name = field.toStdString();
        benchmark::RegisterBenchmark(("folder/oursEveryRow/" + name).c_str(), oursEveryRow, field)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("folder/rawEveryRow/" + name).c_str(), rawEveryRow, field)->Unit(benchmark::kMillisecond);
    }
    for (const QString &field : {QStringLiteral("Grup"), QStringLiteral("Name"), QStringLiteral("Artikul")}) {
        const std::string name = field.toStdString();
        benchmark::RegisterBenchmark(("server/ours/" + name).c_str(), oursServer, field)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("server/raw/" + name).c_str(), rawServerSort, field)->Unit(benchmark::kMillisecond);
    }
    const int result = runWindowBenchmarks(argc, argv);
    kept() = Kept();
    stopBenchServer();
    return result;
}
