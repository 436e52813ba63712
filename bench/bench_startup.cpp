// Start-up to the window shown, over a program folder of N stock records, N headers and 5·N lines,
// beside raw SQLite opening the same files and running the same start-up statements.

#include "BenchWindow.h"

#include "ScriptedBoxes.h"
#include "gui/app/MainWindow.h"
#include "storage/Clock.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// The one argument sets all three sizes: 1000 gives 1000 stock records, 1000 headers and 5000
// lines. Both benchmarks get their folder here, so for equal arguments they ask for the same data.
const QString &folderFor(int stockRecords)
{
    return benchFolder({stockRecords, stockRecords, stockRecords * 5});
}

// The window is local to the loop body, so its destruction is timed along with its construction
// and first showing.
void programStartUp(benchmark::State &state)
{
    const QString folder = folderFor(int(state.range(0)));
    SilentBoxes boxes;
    Clock clock;
    long resident = 0;
    for (auto _ : state) {
        MainWindow window{Places(folder), boxes, clock};
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("window not shown");
        QApplication::processEvents();
        // Read while the window still exists; each pass overwrites the value, so the counter
        // reports the last pass.
        resident = residentKilobytes();
    }
    state.counters["resident_kB"] = double(resident);
}

void rawStartUp(benchmark::State &state)
{
    const QString folder = folderFor(int(state.range(0)));
    // The table names carry no schema: SQLite looks in the main file first, then in the attached
    // ones. Each statement must stay free of a LIMIT or a closing semicolon, because it is wrapped
    // in a subquery and extended below.
    const QStringList statements = {
        QStringLiteral("select * from ZarvoBase"),
        QStringLiteral("Select * from Invoice1"),
        QStringLiteral("Select * from Invoice2 Where Sootv=1"),
        QStringLiteral("Select distinct Sender from Invoice1"),
        QStringLiteral("Select distinct Recipien from Invoice1"),
        QStringLiteral("Select Name from ZarvoBase Group by Name"),
        QStringLiteral("Select Podgroup from ZarvoBase Group by Podgroup"),
        QStringLiteral("Select Firma from ZarvoBase Group by Firma"),
        QStringLiteral("Select Strana from ZarvoBase Group by Strana"),
    };
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(folder + QStringLiteral("/Data/ZarvoBase.DB"));
            db.open();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            for (const char *file : {"Invoice1.DB", "Invoice2.DB", "Temp.db"}) {
                // The alias number is the eighth character of the name: "Invoice2.DB" gives '2' -
                // '0' = 2, so a2. "Temp.db" has only seven characters, hence its fixed 3.
                query.prepare(QStringLiteral("ATTACH DATABASE ? AS a%1").arg(file[0] == 'T' ? 3 : file[7] - '0'));
                query.addBindValue(folder + QStringLiteral("/Data/") + QString::fromLatin1(file));
                query.exec();
            }
            // What a list needs to show its first screen: how many rows, and the first of them.
            for (const QString &statement : statements) {
                // Counting over a subquery makes the distinct and grouped statements count their
                // result rows, not the table's.
                query.exec(QStringLiteral("SELECT COUNT(*) FROM (") + statement + QStringLiteral(") AS c"));
                query.next();
                benchmark::DoNotOptimize(query.value(0));
                query.exec(statement + QStringLiteral(" LIMIT 256"));
                while (query.next())
                    benchmark::DoNotOptimize(query.value(0));
            }
            query.finish();
            db.close();
        }
        // The inner block has ended, so the query and the connection handle are gone; Qt warns if
        // a connection is removed while still in use. Removing it frees the name "raw" for the
        // next pass.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
}

} // namespace

BENCHMARK(programStartUp)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(rawStartUp)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
