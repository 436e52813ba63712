// The setting up of a server from a folder of table files (zarvo --server-setup) on the benchmark's
// own PostgreSQL server: the records read, sent many rows a statement, the keys set and the copy
// checked, beside the same records sent one row a statement.

#include "BenchWindow.h"
#include "PostgresServer.h"

#include "server/ServerSetup.h"
#include "storage/Schema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Started at the first benchmark that asks for it, stopped by main before the application goes.
std::unique_ptr<PostgresServer> &runningServer()
{
    static std::unique_ptr<PostgresServer> running;
    return running;
}

PostgresServer &server()
{
    if (!runningServer())
        runningServer() = std::make_unique<PostgresServer>();
    return *runningServer();
}

BenchSize sizeOf(const benchmark::State &state)
{
    return {int(state.range(0)), int(state.range(1)), int(state.range(2))};
}

void BM_ServerSetup(benchmark::State &state)
{
    const BenchSize size = sizeOf(state);
    const QString data = benchFolder(size) + QStringLiteral("/Data");
    qint64 records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ServerConnection connection = ServerConnection::parse(server().connectionString(server().createDatabase()));
        state.ResumeTiming();
        try {
            records += ServerSetup(connection, data).run([](const QString &) {}).rows;
        } catch (const std::exception &failure) {
            state.SkipWithError(failure.what());
            std::fprintf(stderr, "%s\n", failure.what());
            break;
        }
    }
    // A folder made without invoices holds one header all the same.
    state.SetItemsProcessed(records);
}

// Copies the stock records of a table file to a database one prepared INSERT a row, in one
// transaction; returns the records copied, or -1 when it fails.
qint64 copyOneRowAStatement(const QString &stockFile, const QString &database)
{
    qint64 rows = -1;
    {
        QSqlDatabase folder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folder"));
        folder.setDatabaseName(stockFile);
        folder.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("target"));
        target.setConnectOptions(ServerConnection::parse(server().connectionString(database)).options());
        if (folder.open() && target.open() && target.transaction()) {
            QSqlQuery read(folder);
            read.setForwardOnly(true);
            read.exec(QStringLiteral("SELECT ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data "
                                     "FROM ZarvoBase ORDER BY ID"));
            QSqlQuery insert(target);
            insert.prepare(QStringLiteral("INSERT INTO ZarvoBase (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, "
                                          "Price, Data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            rows = 0;
            while (rows >= 0 && read.next()) {
                for (int column = 0; column < 10; ++column)
                    insert.bindValue(column, read.value(column));
                rows = insert.exec() ? rows + 1 : -1;
            }
            if (!target.commit())
                rows = -1;
        }
        folder.close();
        target.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("folder"));
    QSqlDatabase::removeDatabase(QStringLiteral("target"));
    return rows;
}

// The stock records alone, read from the same table file and sent one row a statement.
void BM_StockOneRowAStatement(benchmark::State &state)
{
    const BenchSize size = sizeOf(state);
    const QString stockFile = benchFolder(size) + QStringLiteral("/Data/ZarvoBase.DB");
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = server().createDatabase();
        for (const QString &statement : Schema::serverStatements())
            server().execute(database, statement);
        state.ResumeTiming();
        if (copyOneRowAStatement(stockFile, database) != size.stockRecords) {
            state.SkipWithError("not every record was copied");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * size.stockRecords);
}

// 100,000 stock records alone; then with 10,000 invoices of 50,000 lines beside them.
BENCHMARK(BM_ServerSetup)
    ->Args({100'000, 0, 0})
    ->Args({100'000, 10'000, 50'000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_StockOneRowAStatement)->Args({100'000, 0, 0})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runningServer().reset();
    return 0;
}
