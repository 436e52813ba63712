// The stock list and the invoice journal over large tables: what a user waits for when opening
// a list, filtering, sorting, switching the zero filter and moving from invoice to invoice,
// beside raw SQLite running the equivalent queries (row count, total and the first screen).

#include "BenchData.h"
#include "ScriptedBoxes.h"

#include "app/MainWindow.h"
#include "invoices/JournalArea.h"
#include "stock/ListFilters.h"
#include "stock/StockListArea.h"
#include "storage/Clock.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Program folders are made once per size and kept for the whole run.
struct Folder {
    QTemporaryDir dir;
    QString path = dir.path();
};

const QString &folderFor(int stockRecords)
{
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto &folder = folders[stockRecords];
    if (!folder) {
        folder = std::make_unique<Folder>();
        generateProgramFolder(folder->path, {stockRecords, stockRecords, stockRecords * 5});
    }
    return folder->path;
}

struct Program {
    int stockRecords = 0;
    SilentBoxes boxes;
    Clock clock;
    std::unique_ptr<MainWindow> window;
};

// One window at a time, as in the program: every window opens the connection "Database1", so a
// second one would take the first one's connection over and the first would read its tables.
// The window must go before the application object does.
std::unique_ptr<Program> &currentProgram()
{
    static std::unique_ptr<Program> program;
    return program;
}

Program &programFor(int stockRecords)
{
    auto &program = currentProgram();
    if (!program || program->stockRecords != stockRecords) {
        program.reset();
        program = std::make_unique<Program>();
        program->stockRecords = stockRecords;
        program->window = std::make_unique<MainWindow>(Places(folderFor(stockRecords)), program->boxes, program->clock);
        program->window->show();
        if (!QTest::qWaitForWindowExposed(program->window.get()))
            std::fprintf(stderr, "the window was not shown\n");
    }
    return *program;
}

// Lets the visible grid paint its first screen.
void paint()
{
    QApplication::processEvents();
}

void rawQuery(QSqlQuery &query, const QString &selection, bool withTotal)
{
    query.exec(QStringLiteral("SELECT COUNT(*) FROM (") + selection + QStringLiteral(") AS c"));
    query.next();
    benchmark::DoNotOptimize(query.value(0));
    if (withTotal) {
        query.exec(QStringLiteral("SELECT SUM(COALESCE(Kol,0)*COALESCE(Price,0)) FROM (") + selection + QStringLiteral(") AS s"));
        query.next();
        benchmark::DoNotOptimize(query.value(0));
    }
    query.exec(selection + QStringLiteral(" LIMIT 256"));
    while (query.next())
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(query.value(i));
}

template <typename Work>
void runRaw(benchmark::State &state, Work work)
{
    const QString &folder = folderFor(int(state.range(0)));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(folder + QStringLiteral("/Data/ZarvoBase.DB"));
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        for (const char *file : {"Invoice1.DB", "Invoice2.DB"}) {
            query.prepare(QStringLiteral("ATTACH DATABASE ? AS a%1").arg(file[7]));
            query.addBindValue(folder + QStringLiteral("/Data/") + QString::fromLatin1(file));
            query.exec();
        }
        for (auto _ : state)
            work(query);
        query.finish();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

void stockOpen(benchmark::State &state)
{
    Program &program = programFor(int(state.range(0)));
    program.window->pageControl()->setCurrentIndex(0);
    for (auto _ : state) {
        program.window->recordSets().Query1.refresh();
        paint();
    }
    state.counters["resident_kB"] = double(residentKilobytes());
}
void rawStockOpen(benchmark::State &state)
{
    runRaw(state, [](QSqlQuery &query) { rawQuery(query, QStringLiteral("SELECT * FROM ZarvoBase"), true); });
}

void stockFilterCell(benchmark::State &state)
{
    Program &program = programFor(int(state.range(0)));
    program.window->pageControl()->setCurrentIndex(0);
    DataGrid *grid = program.window->stockList()->grid();
    for (auto _ : state) {
        grid->setFilterText(QStringLiteral("Grup"), QStringLiteral("номер 5"));
        program.window->stockList()->DBGridEh1ApplyFilter();
        paint();
        grid->setFilterText(QStringLiteral("Grup"), QString());
        state.PauseTiming();
        program.window->stockList()->DBGridEh1ApplyFilter();
        state.ResumeTiming();
    }
}
void rawStockFilterCell(benchmark::State &state)
{
    runRaw(state, [](QSqlQuery &query) {
        rawQuery(query, QStringLiteral("SELECT * FROM ZarvoBase WHERE Grup LIKE '%номер 5%' ESCAPE '\\'"), true);
    });
}

void stockSort(benchmark::State &state)
{
    Program &program = programFor(int(state.range(0)));
    program.window->pageControl()->setCurrentIndex(0);
    RecordSet &stock = program.window->recordSets().Query1;
    for (auto _ : state) {
        stock.setSort(QStringLiteral("Grup"), Qt::DescendingOrder);
        stock.refresh();
        paint();
    }
    stock.clearSort();
    stock.refresh();
    state.counters["resident_kB"] = double(residentKilobytes());
}
void rawStockSort(benchmark::State &state)
{
    runRaw(state, [](QSqlQuery &query) { rawQuery(query, QStringLiteral("SELECT * FROM ZarvoBase ORDER BY Grup DESC"), true); });
}

void stockZeroSwitch(benchmark::State &state)
{
    Program &program = programFor(int(state.range(0)));
    program.window->pageControl()->setCurrentIndex(0);
    QCheckBox *box = program.window->stockList()->zeroCheckBox();
    for (auto _ : state) {
        box->click();
        paint();
    }
    if (box->isChecked())
        box->click();
}
void rawStockZeroSwitch(benchmark::State &state)
{
    bool on = false;
    runRaw(state, [&on](QSqlQuery &query) {
        on = !on;
        rawQuery(query, on ? QStringLiteral("SELECT * FROM ZarvoBase WHERE Kol<>0") : QStringLiteral("SELECT * FROM ZarvoBase"),
                 true);
    });
}

void journalOpenTab(benchmark::State &state)
{
    Program &program = programFor(int(state.range(0)));
    for (auto _ : state) {
        program.window->pageControl()->setCurrentIndex(1);
        paint();
        state.PauseTiming();
        program.window->pageControl()->setCurrentIndex(0);
        paint();
        state.ResumeTiming();
    }
}
void rawJournalOpenTab(benchmark::State &state)
{
    const int headers = int(state.range(0));
    runRaw(state, [headers](QSqlQuery &query) {
        query.exec(QStringLiteral("SELECT * FROM Invoice1 LIMIT 256 OFFSET %1").arg(std::max(0, headers - 256)));
        while (query.next())
            benchmark::DoNotOptimize(query.value(0));
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=%1").arg(headers), false);
    });
}

void journalNextInvoice(benchmark::State &state)
{
    Program &program = programFor(int(state.range(0)));
    program.window->pageControl()->setCurrentIndex(1);
    RecordSet &journal = program.window->recordSets().Query4;
    journal.first();
    for (auto _ : state) {
        if (!journal.next())
            journal.first();
        paint();
    }
}
void rawJournalNextInvoice(benchmark::State &state)
{
    int code = 0;
    runRaw(state, [&code](QSqlQuery &query) {
        ++code;
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=%1").arg(code), false);
    });
}

void journalFilter(benchmark::State &state, const char *field, const QString &text)
{
    Program &program = programFor(int(state.range(0)));
    program.window->pageControl()->setCurrentIndex(1);
    JournalArea *journal = program.window->journal();
    for (auto _ : state) {
        journal->journalGrid()->setFilterText(QString::fromLatin1(field), text);
        journal->DBGridEh10ApplyFilter();
        paint();
        state.PauseTiming();
        journal->journalGrid()->setFilterText(QString::fromLatin1(field), QString());
        journal->DBGridEh10ApplyFilter();
        state.ResumeTiming();
    }
}
void journalFilterSender(benchmark::State &state)
{
    journalFilter(state, "Sender", QStringLiteral("Отправитель 7"));
}
void journalFilterCode(benchmark::State &state)
{
    journalFilter(state, "Code", QStringLiteral("777"));
}
void journalFilterDate(benchmark::State &state)
{
    journalFilter(state, "Chislo", QStringLiteral("05.01.2004"));
}
void rawJournalFilterSender(benchmark::State &state)
{
    runRaw(state, [](QSqlQuery &query) {
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice1 WHERE Sender='Отправитель 7'"), false);
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=7"), false);
    });
}
void rawJournalFilterCode(benchmark::State &state)
{
    runRaw(state, [](QSqlQuery &query) {
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice1 WHERE Code=777"), false);
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=777"), false);
    });
}
void rawJournalFilterDate(benchmark::State &state)
{
    runRaw(state, [](QSqlQuery &query) {
        rawQuery(query,
                 QStringLiteral("SELECT * FROM Invoice1 WHERE Chislo>='2004-01-05 00:00:00' AND Chislo<='2004-01-06 00:00:00'"),
                 false);
        rawQuery(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=400"), false);
    });
}

} // namespace

#define ZARVO_PAIR(program, raw)                                                                                                 \
    BENCHMARK(program)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);                                                   \
    BENCHMARK(raw)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)

ZARVO_PAIR(stockOpen, rawStockOpen);
ZARVO_PAIR(stockFilterCell, rawStockFilterCell);
ZARVO_PAIR(stockSort, rawStockSort);
ZARVO_PAIR(stockZeroSwitch, rawStockZeroSwitch);
ZARVO_PAIR(journalOpenTab, rawJournalOpenTab);
ZARVO_PAIR(journalNextInvoice, rawJournalNextInvoice);
ZARVO_PAIR(journalFilterSender, rawJournalFilterSender);
ZARVO_PAIR(journalFilterCode, rawJournalFilterCode);
ZARVO_PAIR(journalFilterDate, rawJournalFilterDate);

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
