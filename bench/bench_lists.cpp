// The stock list and the invoice journal over large tables: what a user waits for when opening
// a list, filtering, sorting, switching the zero filter and moving from invoice to invoice,
// beside raw SQLite running the equivalent queries (row count, total and the first screen).

#include "BenchWindow.h"

#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "stock/ListFilters.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

const QString &folderFor(int stockRecords)
{
    return benchFolder({stockRecords, stockRecords, stockRecords * 5});
}

MainWindow &windowFor(int stockRecords)
{
    return benchWindow(folderFor(stockRecords));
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
    runRaw(state, folderFor(int(state.range(0))), work);
}

void stockOpen(benchmark::State &state)
{
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(0);
    for (auto _ : state) {
        window.stockLists().list.refresh();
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
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(0);
    DataGrid *grid = window.stockList()->grid();
    for (auto _ : state) {
        grid->setFilterText(QStringLiteral("Grup"), QStringLiteral("номер 5"));
        window.stockList()->applyFilterRow();
        paint();
        grid->setFilterText(QStringLiteral("Grup"), QString());
        state.PauseTiming();
        window.stockList()->applyFilterRow();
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
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(0);
    RecordSet &stock = window.stockLists().list;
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
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(0);
    QCheckBox *box = window.stockList()->zeroCheckBox();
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
    MainWindow &window = windowFor(int(state.range(0)));
    for (auto _ : state) {
        window.pageControl()->setCurrentIndex(1);
        paint();
        state.PauseTiming();
        window.pageControl()->setCurrentIndex(0);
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
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(1);
    RecordSet &journal = window.invoiceLists().journal;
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
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(1);
    JournalArea *journal = window.journal();
    for (auto _ : state) {
        journal->journalGrid()->setFilterText(QString::fromLatin1(field), text);
        journal->applyFilterRow();
        paint();
        state.PauseTiming();
        journal->journalGrid()->setFilterText(QString::fromLatin1(field), QString());
        journal->applyFilterRow();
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
    return runWindowBenchmarks(argc, argv);
}
