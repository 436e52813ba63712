// The stock list and the invoice journal of the real main window at a thousand and at a million
// records, driven as a user drives them (clicks, keys, a pick from a drop-down), each action beside
// raw SQLite computing the same figures on a plain connection in the same run. For every action
// the program's side gives the time to the first screen painted, the time until the row count and
// the footer's figures are known, and the longest time the interface thread was blocked
// (LatencyProbe.h). At the end a table sets each action beside its raw twin.

#include "BenchWindow.h"
#include "LatencyProbe.h"

#include "PickFromList.h"
#include "TypeText.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/stock/DateDialog.h"
#include "gui/stock/DateFilterMenu.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/GridRoles.h"
#include "invoices/InvoiceLists.h"
#include "stock/StockLists.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int pageRows = 256; // the rows a grid's first screen reads at once

// ---- The program folders ----

// A program folder of `stock` stock records, as many invoices and five times as many lines, made
// by zarvo_generate once and kept in the build folder between runs. A folder named by
// ZARVO_BENCH_MILLION (made by "zarvo_generate <folder> 1000000 1000000 5000000") is copied in place
// of generating the million-record one. The program writes into its folder (the settings, the daily
// backup), so the benchmark never runs on the folder it copies from.
QString makeListsFolder(int stock)
{
    const QString folder = QStringLiteral(ZARVO_BENCH_CACHE_DIR "/lists-%1").arg(stock);
    const QString complete = folder + QStringLiteral("/.complete");
    if (QFile::exists(complete))
        return folder;
    QDir(folder).removeRecursively();
    QDir root(folder);
    root.mkpath(QStringLiteral("Data"));
    root.mkpath(QStringLiteral("Recoil"));
    const QString source = qEnvironmentVariable("ZARVO_BENCH_MILLION");
    const bool copy = stock == 1'000'000 && !source.isEmpty();
    for (const char *name : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB", "Temp.db"}) {
        const QString from = copy ? source + QStringLiteral("/Data/") + QString::fromLatin1(name)
                                  : QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/") + QString::fromLatin1(name);
        const QString to = root.filePath(QStringLiteral("Data/") + QString::fromLatin1(name));
        if (!QFile::copy(from, to))
            throw std::runtime_error("cannot copy " + from.toStdString());
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!copy) {
        std::fprintf(stderr, "generating %d stock records in %s...\n", stock, qPrintable(folder));
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedChannels);
        generator.start(QStringLiteral(ZARVO_PROGRAM_DIR "/zarvo_generate"),
                        {folder, QString::number(stock), QString::number(stock), QString::number(stock * 5)});
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0)
            throw std::runtime_error("zarvo_generate failed");
    }
    QFile marker(complete);
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot mark the folder complete");
    return folder;
}

const QString &listsFolder(int stock)
{
    static std::map<int, QString> folders;
    auto &folder = folders[stock];
    if (folder.isEmpty())
        folder = makeListsFolder(stock);
    return folder;
}

// ---- The window as a user drives it ----

ProbedApplication &application()
{
    return *static_cast<ProbedApplication *>(QCoreApplication::instance());
}

MainWindow &windowFor(int stock)
{
    return benchWindow(listsFolder(stock));
}

QTableView *stockView(MainWindow &window)
{
    return window.stockList()->grid()->tableView();
}

ActionWatch::Target stockTarget(MainWindow &window)
{
    RecordSet *stock = &window.stockLists().list;
    return {stockView(window), {stock}, {stock}};
}

ActionWatch::Target journalTarget(MainWindow &window)
{
    InvoiceLists &invoices = window.invoiceLists();
    return {window.journal()->journalGrid()->tableView(), {&invoices.journal, &invoices.lines}, {}};
}

// Empties every cell of the stock list's filter row and applies it: the filters measured are
// alone in force, whatever the cells of a drop-down took up on their own.
void emptyStockFilterRow(MainWindow &window)
{
    DataGrid *grid = window.stockList()->grid();
    grid->clearFilterTexts();
    window.stockList()->applyFilterRow();
    window.stockLists().list.settle();
    settleEvents();
}

void showPage(MainWindow &window, int page)
{
    if (window.pageControl()->currentIndex() != page)
        window.pageControl()->setCurrentIndex(page);
    settleEvents();
}

void clickTitle(DataGrid &grid, const QString &field)
{
    QHeaderView *header = grid.tableView()->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->model()->headerData(column, Qt::Horizontal, GridRoles::FieldNameRole).toString() != field)
            continue;
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->viewport()->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    throw std::runtime_error("no title of " + field.toStdString());
}

template <typename Cell>
Cell *filterCell(DataGrid &grid, const char *field)
{
    auto *cell = grid.findChild<Cell *>(QStringLiteral("filter_") + QString::fromLatin1(field));
    if (!cell)
        throw std::runtime_error(std::string("no filter cell of ") + field);
    return cell;
}

// Empties a filter cell and presses Enter in it: the list is read again without its condition.
void clearCell(QLineEdit *edit)
{
    edit->setFocus();
    replaceText(edit, {});
    QTest::keyClick(edit, Qt::Key_Return);
}

// ---- What the program's side reports ----

// Runs the action once an iteration, timed by the probe, and reports the averages of the first
// screen and of the figures, the longest block of all iterations and, as the iteration's time,
// the time until both the screen was painted and the figures were known (the work the raw side
// does: the first page, the count and the sums). `between` restores the window untimed after each
// one (and what it reads is waited for, unless waitAfterBetween is false: a restoring that closes
// the window).
void measureActions(benchmark::State &state, const std::function<ActionWatch::Target()> &target,
                    const std::function<void(int iteration)> &action, const std::function<void()> &between = {},
                    bool waitAfterBetween = true)
{
    ActionWatch watch(application());
    double screen = 0, figures = 0, block = 0;
    int iteration = 0, unpainted = 0, rows = -1;
    for (auto _ : state) {
        const ActionFigures result = watch.measure(target, [&] { action(iteration); });
        // The rows the list counts after the action, to be set beside raw SQLite's count.
        const ActionWatch::Target after = target();
        rows = after.sets.isEmpty() ? -1 : after.sets.front()->rowCount();
        if (result.firstScreenMs < 0)
            ++unpainted;
        else
            screen += result.firstScreenMs;
        figures += result.figuresMs;
        block = std::max(block, result.longestBlockMs);
        state.SetIterationTime(std::max(result.firstScreenMs, result.figuresMs) / 1e3);
        ++iteration;
        // The window is restored, and what the restoring reads has come, before the next action.
        if (between && waitAfterBetween)
            watch.measure(target, between);
        else if (between)
            between();
    }
    const double runs = std::max(iteration, 1);
    state.counters["screen_ms"] = iteration > unpainted ? screen / (iteration - unpainted) : -1;
    state.counters["figures_ms"] = figures / runs;
    state.counters["block_ms"] = block;
    if (unpainted > 0)
        state.counters["unpainted"] = unpainted;
    state.counters["resident_kB"] = double(residentKilobytes());
    state.counters["rows"] = rows;
}

int sizeOf(const benchmark::State &state)
{
    return int(state.range(0));
}

// ---- The raw side: the same figures on a plain SQLite connection ----

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

void runOrThrow(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
{
    query.prepare(sql);
    bindAll(query, values);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

QVariant scalar(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
{
    runOrThrow(query, sql, values);
    query.next();
    QVariant value = query.value(0);
    query.finish();
    return value;
}

void readRows(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
{
    runOrThrow(query, sql, values);
    const int columns = query.record().count();
    while (query.next())
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(query.value(column));
}

// The row count, the total of Kol × Price and the first page of a selection of the stock table;
// returns the count.
int stockFigures(QSqlQuery &query, const QString &where = {}, const QVariantList &values = {}, const QString &order = {})
{
    const QString rows = QStringLiteral("FROM ZarvoBase") + where;
    const int count = scalar(query, QStringLiteral("SELECT COUNT(*) ") + rows, values).toInt();
    benchmark::DoNotOptimize(scalar(query, QStringLiteral("SELECT SUM(COALESCE(Kol,0)*COALESCE(Price,0)) ") + rows, values));
    readRows(query, QStringLiteral("SELECT * ") + rows + order + QStringLiteral(" LIMIT %1").arg(pageRows), values);
    return count;
}

// The filter lists of the stock list and the senders and recipients of the journal.
void filterLists(QSqlQuery &query)
{
    for (const char *field : {"Name", "Podgroup", "Firma", "Strana"})
        readRows(query, QStringLiteral("SELECT %1 FROM ZarvoBase GROUP BY %1").arg(QString::fromLatin1(field)));
    readRows(query, QStringLiteral("SELECT DISTINCT Sender FROM Invoice1"));
    readRows(query, QStringLiteral("SELECT DISTINCT Recipien FROM Invoice1"));
}

// The journal counted, its last page, and the lines of its newest invoice counted and read;
// returns the journal's count.
int journalFigures(QSqlQuery &query)
{
    const int count = scalar(query, QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt();
    readRows(query, QStringLiteral("SELECT * FROM Invoice1 ORDER BY Code DESC LIMIT ?"), {pageRows});
    const QVariant newest = scalar(query, QStringLiteral("SELECT MAX(Code) FROM Invoice1"));
    benchmark::DoNotOptimize(scalar(query, QStringLiteral("SELECT COUNT(*) FROM Invoice2 WHERE Sootv=?"), {newest}));
    readRows(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=? LIMIT ?"), {newest, pageRows});
    return count;
}

// Runs the work once an iteration; its answer, the rows it counted, is the counter "rows" (of the
// last iteration), to be set beside the program's.
void rawRun(benchmark::State &state, const std::function<int(QSqlQuery &, int iteration)> &work)
{
    int iteration = 0, rows = 0;
    runRaw(state, listsFolder(sizeOf(state)), [&](QSqlQuery &query) {
        const auto start = BenchClock::now();
        rows = work(query, iteration++);
        state.SetIterationTime(std::chrono::duration<double>(BenchClock::now() - start).count());
    });
    state.counters["rows"] = rows;
}

// Values the data holds, read once a folder: the first word of the first goods' name, the second
// maker the drop-down offers, the day of the first stock record.
struct Picks {
    QString word;
    QString maker;
    QDate day;
};

const Picks &picksFor(int stock)
{
    static std::map<int, Picks> picks;
    auto found = picks.find(stock);
    if (found != picks.end())
        return found->second;
    Picks made;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("picks"));
        db.setDatabaseName(listsFolder(stock) + QStringLiteral("/Data/ZarvoBase.DB"));
        db.open();
        QSqlQuery query(db);
        made.word =
            scalar(query, QStringLiteral("SELECT Grup FROM ZarvoBase ORDER BY ID LIMIT 1")).toString().section(u' ', 0, 0);
        made.maker = scalar(query, QStringLiteral("SELECT Firma FROM ZarvoBase GROUP BY Firma LIMIT 1 OFFSET 1")).toString();
        made.day = QDate::fromString(scalar(query, QStringLiteral("SELECT Data FROM ZarvoBase ORDER BY ID LIMIT 1")).toString(),
                                     Qt::ISODate);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("picks"));
    return picks[stock] = made;
}

// ---- The actions ----

void startUp(benchmark::State &state)
{
    const int size = sizeOf(state);
    // The first start of a day makes the daily backup; the start-ups measured are the later ones.
    windowFor(size);
    closeBenchWindow();
    MainWindow *window = nullptr;
    measureActions(
        state,
        [&]() -> ActionWatch::Target {
            if (!window)
                return {};
            return stockTarget(*window);
        },
        [&](int) { window = &windowFor(size); },
        [&] {
            state.PauseTiming();
            window = nullptr;
            closeBenchWindow();
            state.ResumeTiming();
        },
        false);
    windowFor(size);
}
void rawStartUp(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int) {
        const int rows = stockFigures(query);
        filterLists(query);
        journalFigures(query);
        return rows;
    });
}

void stockRefresh(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    auto *button = window.findChild<QToolButton *>(QStringLiteral("SpeedButton15"));
    measureActions(
        state, [&] { return stockTarget(window); }, [&](int) { button->click(); });
}
void rawStockRefresh(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int) {
        const int rows = stockFigures(query);
        filterLists(query);
        journalFigures(query);
        return rows;
    });
}

// A word typed into the filter cell of "Наименование" and Enter.
void typedFilter(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    emptyStockFilterRow(window);
    auto *cell = filterCell<QLineEdit>(*window.stockList()->grid(), "Grup");
    const QString word = picksFor(sizeOf(state)).word;
    measureActions(
        state, [&] { return stockTarget(window); },
        [&](int) {
            cell->setFocus();
            replaceText(cell, word);
            QTest::keyClick(cell, Qt::Key_Return);
        },
        [&] { clearCell(cell); });
}
void rawTypedFilter(benchmark::State &state)
{
    const QString pattern = QStringLiteral("%") + picksFor(sizeOf(state)).word + QStringLiteral("%");
    rawRun(state, [&](QSqlQuery &query, int) { return stockFigures(query, QStringLiteral(" WHERE Grup LIKE ?"), {pattern}); });
}

// A maker picked from the drop-down of the filter cell of "Фирма".
void pickedFilter(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    emptyStockFilterRow(window);
    auto *cell = filterCell<QComboBox>(*window.stockList()->grid(), "Firma");
    const QString maker = picksFor(sizeOf(state)).maker;
    measureActions(
        state, [&] { return stockTarget(window); },
        [&](int) {
            if (!pickFromList(cell, maker))
                state.SkipWithError("the drop-down does not offer the maker");
        },
        [&] { clearCell(cell->lineEdit()); });
}
void rawPickedFilter(benchmark::State &state)
{
    const QString maker = picksFor(sizeOf(state)).maker;
    rawRun(state, [&](QSqlQuery &query, int) { return stockFigures(query, QStringLiteral(" WHERE Firma=?"), {maker}); });
}

// The box "Убрать нулевые значения", on at one iteration, off at the next.
void zeroBox(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    emptyStockFilterRow(window);
    QCheckBox *box = window.stockList()->zeroCheckBox();
    measureActions(
        state, [&] { return stockTarget(window); }, [&](int) { box->click(); });
    if (box->isChecked())
        box->click();
}
void rawZeroBox(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int iteration) {
        return stockFigures(query, iteration % 2 == 0 ? QStringLiteral(" WHERE Kol<>0") : QString());
    });
}

// The context menu's "Применить фильтрацию по дате", a day chosen in the dialog, "Фильтровать".
void dateFilter(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    emptyStockFilterRow(window);
    const QDate day = picksFor(sizeOf(state)).day;
    auto *apply = window.dateMenu()->findChild<QAction *>(QStringLiteral("N2"));
    auto *cancel = window.dateMenu()->findChild<QAction *>(QStringLiteral("N1"));
    measureActions(
        state, [&] { return stockTarget(window); },
        [&](int) {
            QTimer::singleShot(0, &window, [&] {
                window.dateDialog()->calendar()->setSelectedDate(day);
                window.dateDialog()->findChild<QAbstractButton *>(QStringLiteral("SpeedButton11"))->click();
            });
            apply->trigger();
        },
        [&] { cancel->trigger(); });
}
void rawDateFilter(benchmark::State &state)
{
    const QString day = picksFor(sizeOf(state)).day.toString(Qt::ISODate);
    rawRun(state, [&](QSqlQuery &query, int) { return stockFigures(query, QStringLiteral(" WHERE Data=?"), {day}); });
}

// A click on a title: ascending at the first click, then descending, and so on.
void titleClick(benchmark::State &state, const char *field)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    DataGrid *grid = window.stockList()->grid();
    measureActions(
        state, [&] { return stockTarget(window); }, [&](int) { clickTitle(*grid, QString::fromLatin1(field)); });
    // The lists that follow come in the stored order again.
    RecordSet &stock = window.stockLists().list;
    stock.clearSort();
    stock.refresh();
    grid->setSortMarker(QStringLiteral("Name"), Qt::AscendingOrder);
}
void rawTitleClick(benchmark::State &state, const char *field)
{
    rawRun(state, [field](QSqlQuery &query, int iteration) {
        return stockFigures(
            query, {}, {},
            QStringLiteral(" ORDER BY %1 %2")
                .arg(QString::fromLatin1(field), iteration % 2 == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    });
}
void sortIndexed(benchmark::State &state)
{
    titleClick(state, "Grup");
}
void rawSortIndexed(benchmark::State &state)
{
    rawTitleClick(state, "Grup");
}
void sortUnindexed(benchmark::State &state)
{
    titleClick(state, "Artikul");
}
void rawSortUnindexed(benchmark::State &state)
{
    rawTitleClick(state, "Artikul");
}

// A click on the tab "Накладные": the journal on its newest invoice and that invoice's lines.
void journalTab(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    QTabBar *tabs = window.pageControl()->tabBar();
    measureActions(
        state, [&] { return journalTarget(window); },
        [&](int) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); }, [&] { showPage(window, 0); },
        false);
}
void rawJournalTab(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int) { return journalFigures(query); });
}

// Enter in the empty filter cell of the journal's "Номер": the journal is read again.
void journalRefresh(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 1);
    auto *cell = filterCell<QLineEdit>(*window.journal()->journalGrid(), "Code");
    // The other cells may hold texts by now (the sender and the recipient of an invoice): the
    // refresh is of the whole journal.
    window.journal()->journalGrid()->clearFilterTexts();
    measureActions(
        state, [&] { return journalTarget(window); },
        [&](int) {
            cell->setFocus();
            QTest::keyClick(cell, Qt::Key_Return);
        });
}
void rawJournalRefresh(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int) { return journalFigures(query); });
}

// The Down key in the journal: the next invoice and its lines.
void nextInvoice(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 1);
    InvoiceLists &invoices = window.invoiceLists();
    QTableView *journal = window.journal()->journalGrid()->tableView();
    invoices.journal.first();
    journal->setFocus();
    measureActions(
        state,
        [&]() -> ActionWatch::Target {
            return {window.journal()->linesGrid()->tableView(), {&invoices.lines}, {}};
        },
        [&](int) { QTest::keyClick(journal, Qt::Key_Down); });
}
void rawNextInvoice(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int iteration) {
        const int code = iteration + 2;
        const int rows = scalar(query, QStringLiteral("SELECT COUNT(*) FROM Invoice2 WHERE Sootv=?"), {code}).toInt();
        readRows(query, QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv=? LIMIT ?"), {code, pageRows});
        return rows;
    });
}

// Ctrl+End in the stock list, after a refresh, so that the last page has not been read before.
void stockEnd(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    QTableView *view = stockView(window);
    auto target = [&] {
        ActionWatch::Target scroll = stockTarget(window);
        scroll.waitForCount = false;
        return scroll;
    };
    auto restart = [&] {
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        window.stockLists().list.refresh();
        settleEvents();
    };
    view->setFocus();
    restart();
    measureActions(
        state, target, [&](int) { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); }, restart);
}
void rawStockEnd(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int) {
        const int rows = scalar(query, QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt();
        readRows(query, QStringLiteral("SELECT * FROM ZarvoBase ORDER BY ID DESC LIMIT ?"), {pageRows});
        return rows;
    });
}

// The scroll bar dragged to the middle of the stock list (a little further at each iteration, so
// that every one reaches rows not read before).
void stockMiddle(benchmark::State &state)
{
    MainWindow &window = windowFor(sizeOf(state));
    showPage(window, 0);
    QScrollBar *bar = stockView(window)->verticalScrollBar();
    auto target = [&] {
        ActionWatch::Target scroll = stockTarget(window);
        scroll.waitForCount = false;
        return scroll;
    };
    measureActions(
        state, target,
        [&](int iteration) { bar->setValue(std::min(bar->maximum(), bar->maximum() / 2 + iteration * 2 * pageRows)); },
        [&] { bar->setValue(0); });
}
void rawStockMiddle(benchmark::State &state)
{
    rawRun(state, [](QSqlQuery &query, int iteration) {
        const int rows = scalar(query, QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt();
        readRows(query, QStringLiteral("SELECT * FROM ZarvoBase LIMIT ? OFFSET ?"),
                 {pageRows, std::min(std::max(0, rows - pageRows), rows / 2 + iteration * 2 * pageRows)});
        return rows;
    });
}

// ---- The table at the end ----

// The console's report, and at the end each action beside its raw twin: the first screen, the
// figures, the longest block, the raw time and the ratio to it of the time until both the screen
// and the figures were there; then the resident memory at each size after start-up and after the last
// action, when all of them have run.
class ListsReporter : public benchmark::ConsoleReporter {
public:
    ListsReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const auto slash = name.find('/');
            const std::string kind = name.substr(0, slash);
            const std::string rest = name.substr(slash + 1);
            auto counter = [&run](const char *key) {
                const auto found = run.counters.find(key);
                return found == run.counters.end() ? -1.0 : double(found->second);
            };
            Row &row = m_rows[rest];
            if (kind == "program") {
                m_order.push_back(rest);
                row.screen = counter("screen_ms");
                row.figures = counter("figures_ms");
                row.block = counter("block_ms");
                row.resident = counter("resident_kB");
                row.rows = counter("rows");
                row.compared = run.real_accumulated_time / double(run.iterations) * 1e3;
            } else if (kind == "sqlite") {
                row.raw = run.real_accumulated_time / double(run.iterations) * 1e3;
                row.rawRows = counter("rows");
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %10s %10s %10s %10s %7s %9s %9s\n", "action/records", "screen ms", "figures ms", "block ms",
                    "sqlite ms", "ratio", "rows", "sqlite");
        for (const std::string &name : m_order) {
            const Row &row = m_rows[name];
            // A count unlike raw SQLite's is a wrong list, marked so.
            std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %7.2f %9.0f %9.0f%s\n", name.c_str(), row.screen, row.figures,
                        row.block, row.raw, row.raw > 0 ? row.compared / row.raw : 0.0, row.rows, row.rawRows,
                        row.rows != row.rawRows ? " differ" : "");
        }
        std::printf("\n");
        for (const char *action : {"startUp", "stockEnd"}) {
            const auto small = m_rows.find(std::string(action) + "/1000");
            const auto large = m_rows.find(std::string(action) + "/1000000");
            if (small == m_rows.end() || large == m_rows.end() || small->second.resident <= 0)
                continue;
            std::printf("resident memory after %s: %.0f kB at 1,000, %.0f kB at 1,000,000: %.2fx\n", action,
                        small->second.resident, large->second.resident, large->second.resident / small->second.resident);
        }
    }

private:
    struct Row {
        double screen = -1, figures = -1, block = -1, resident = -1, raw = -1;
        double compared = -1; // until both the screen and the figures were there
        double rows = -1, rawRows = -1;
    };
    std::vector<std::string> m_order;
    std::map<std::string, Row> m_rows;
};

using Body = void (*)(benchmark::State &);

void registerAll()
{
    const std::vector<std::tuple<const char *, Body, Body>> actions{
        {"startUp", startUp, rawStartUp},
        {"stockRefresh", stockRefresh, rawStockRefresh},
        {"typedFilter", typedFilter, rawTypedFilter},
        {"pickedFilter", pickedFilter, rawPickedFilter},
        {"zeroBox", zeroBox, rawZeroBox},
        {"dateFilter", dateFilter, rawDateFilter},
        {"sortIndexed", sortIndexed, rawSortIndexed},
        {"sortUnindexed", sortUnindexed, rawSortUnindexed},
        {"journalTab", journalTab, rawJournalTab},
        {"journalRefresh", journalRefresh, rawJournalRefresh},
        {"nextInvoice", nextInvoice, rawNextInvoice},
        {"stockMiddle", stockMiddle, rawStockMiddle},
        {"stockEnd", stockEnd, rawStockEnd},
    };
    // Every action at a thousand records first, so that the memory at a thousand is measured
    // before the million's pages have been read.
    for (int size : {1000, 1'000'000}) {
        for (const auto &[name, program, raw] : actions) {
            for (const auto &[kind, body] : {std::pair{"program/", program}, std::pair{"sqlite/", raw}}) {
                benchmark::RegisterBenchmark((kind + std::string(name)).c_str(), body)
                    ->Arg(size)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(size > 1000 ? 2 : 20);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    registerAll();
    ListsReporter reporter;
    return runWindowBenchmarks(argc, argv, &reporter);
}
