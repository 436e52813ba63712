// Russian text in large lists: sorting the stock list by the name of the goods in dictionary order
// and the find dialog searching for a text that is not there, beside raw SQLite sorting the same
// rows in code-point order without an index and running the same search with its own LIKE.

#include "BenchData.h"
#include "ScriptedBoxes.h"

#include "app/MainWindow.h"
#include "stock/StockListArea.h"
#include "storage/Clock.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString absentText = QStringLiteral("нет такого текста");

struct Program {
    QTemporaryDir dir;
    SilentBoxes boxes;
    Clock clock;
    std::unique_ptr<MainWindow> window;
};

// One program over 100,000 stock records for the whole run; it goes before the application does.
std::unique_ptr<Program> &currentProgram()
{
    static std::unique_ptr<Program> program;
    return program;
}

Program &program()
{
    auto &program = currentProgram();
    if (!program) {
        program = std::make_unique<Program>();
        generateProgramFolder(program->dir.path(), {100'000, 0, 0});
        program->window = std::make_unique<MainWindow>(Places(program->dir.path()), program->boxes, program->clock);
        program->window->show();
        if (!QTest::qWaitForWindowExposed(program->window.get()))
            std::fprintf(stderr, "the window was not shown\n");
        program->window->pageControl()->setCurrentIndex(0);
    }
    return *program;
}

template <typename Work>
void runRaw(benchmark::State &state, Work work)
{
    const QString folder = program().dir.path();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(folder + QStringLiteral("/Data/ZarvoBase.DB"));
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        for (auto _ : state)
            work(query);
        query.finish();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

void russianSort(benchmark::State &state)
{
    Program &p = program();
    RecordSet &stock = p.window->recordSets().Query1;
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
    runRaw(state, [](QSqlQuery &query) {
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
    Program &p = program();
    DataGrid *grid = p.window->stockList()->grid();
    grid->setCurrentRow(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid->findNext(absentText, Qt::CaseInsensitive));
}
void rawFindAbsent(benchmark::State &state)
{
    // The text columns the list shows; the text reads as no number or date for the others.
    runRaw(state, [](QSqlQuery &query) {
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    currentProgram().reset();
    return 0;
}
