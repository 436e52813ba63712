// Russian text in large lists: sorting the stock list by the name of the goods in dictionary order
// and the find dialog searching for a text that is not there, beside raw SQLite sorting the same
// rows in code-point order without an index and running the same search with its own LIKE.

#include "BenchWindow.h"

#include "gui/app/MainWindow.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"

#include <QApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

const QString absentText = QStringLiteral("нет такого текста");

// One program over 100,000 stock records for the whole run.
const QString &folder()
{
    return benchFolder({100'000, 0, 0});
}

MainWindow &window()
{
    return benchWindow(folder());
}

void russianSort(benchmark::State &state)
{
    MainWindow &window = ::window();
    RecordSet &stock = window.stockLists().list;
    for (auto _ : state) {
        stock.setSort(QStringLiteral("Grup"), Qt::AscendingOrder);
        stock.refresh();
        QApplication::processEvents(); // the grid paints its first screen
    }
    stock.clearSort();
    stock.refresh();
}
void rawCodePointSort(benchmark::State &state)
{
    // What the list reads when it opens: the row count, the total and the first page.
    runRaw(state, folder(), [](QSqlQuery &query) {
        query.exec(QStringLiteral("SELECT COUNT(*) FROM ZarvoBase"));
        query.next();
        benchmark::DoNotOptimize(query.value(0));
        query.exec(QStringLiteral("SELECT SUM(COALESCE(Kol,0)*COALESCE(Price,0)) FROM ZarvoBase"));
        query.next();
        benchmark::DoNotOptimize(query.value(0));
        query.exec(QStringLiteral("SELECT * FROM ZarvoBase NOT INDEXED ORDER BY Grup LIMIT 256"));
        while (query.next())
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(query.value(i));
    });
}

void findAbsent(benchmark::State &state)
{
    MainWindow &window = ::window();
    DataGrid *grid = window.stockList()->grid();
    grid->setCurrentRow(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid->findNext(absentText, Qt::CaseInsensitive));
}
void rawFindAbsent(benchmark::State &state)
{
    // The text columns the list shows; the text reads as no number or date for the others.
    runRaw(state, folder(), [](QSqlQuery &query) {
        query.prepare(QStringLiteral("SELECT ID FROM ZarvoBase WHERE Name LIKE :t OR Grup LIKE :t OR Podgroup LIKE :t "
                                     "OR Artikul LIKE :t OR Firma LIKE :t OR Strana LIKE :t LIMIT 1"));
        query.bindValue(QStringLiteral(":t"), QLatin1Char('%') + absentText + QLatin1Char('%'));
        query.exec();
        benchmark::DoNotOptimize(query.next());
    });
}

} // namespace

BENCHMARK(russianSort)->Unit(benchmark::kMillisecond);
BENCHMARK(rawCodePointSort)->Unit(benchmark::kMillisecond);
BENCHMARK(findAbsent)->Unit(benchmark::kMillisecond);
BENCHMARK(rawFindAbsent)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
