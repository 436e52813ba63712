// The lists, the journal and the posting of the server mode, on a PostgreSQL server of the run's
// own over the loopback: the program's record sets and posting on Database::connectToServer,
// each beside the statements the same screen or posting needs, each sent once, straight through
// libpq (PQexecParams) to the same database, in the texts the program composes. The tables hold
// the rows the folder benchmarks generate. At the end a table gives every pair's times and their
// ratio.

#include "BenchServer.h"
#include "BenchWindow.h"
#include "LatencyProbe.h"

#include "ProgramLists.h"
#include "invoices/InvoicePosting.h"
#include "invoices/PendingInvoice.h"
#include "storage/BackgroundReads.h"
#include "storage/Clock.h"
#include "storage/Database.h"
#include "storage/ServerConnection.h"
#include "storage/Values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Rows a record set reads at a time: the first screen of a grid reads one such page.
constexpr int pageRows = 256;

// A workstation of the server mode: the connection to the server, the working table of its
// program folder, and the program's record sets opened as at start-up. The lists the window
// shows read in the background, on a second connection, as the window has them read.
struct Workstation {
    Database database;
    ProgramLists sets{database};
    std::unique_ptr<BackgroundReads> background;

    Workstation(const QString &connection, const QString &programFolder, const QString &name) : database(name)
    {
        database.connectToServer(ServerConnection::parse(connection), Places(programFolder).workingTablePath());
        background = std::make_unique<BackgroundReads>(database);
        for (RecordSet *set : sets.stock.all())
            set->setBackgroundReads(background.get());
        for (RecordSet *set : {&sets.invoices.journal, &sets.invoices.lines, &sets.invoices.senders, &sets.invoices.recipients})
            set->setBackgroundReads(background.get());
        sets.stock.list.setFigures({QStringLiteral("Summa")});
        sets.openAtStartUp();
        for (RecordSet *set : {&sets.stock.list, &sets.invoices.journal, &sets.invoices.lines})
            set->settle();
    }
    ~Workstation()
    {
        sets.closeAll();
        background.reset();
    }
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;
};

BenchSize listSize(int stockRecords)
{
    return {stockRecords, stockRecords, stockRecords * 5};
}

struct PostingSite;

// What the benchmarks keep for the whole run, let go before the server stops.
struct Kept {
    std::map<int, std::unique_ptr<Workstation>> workstations;
    std::map<int, std::unique_ptr<PgConnection>> connections;
    std::unique_ptr<PostingSite> postingSite;
};

Kept &kept();

// The workstation over the tables of this size.
Workstation &listWorkstation(int stockRecords)
{
    auto &workstation = kept().workstations[stockRecords];
    if (!workstation)
        workstation =
            std::make_unique<Workstation>(benchServerDatabase(listSize(stockRecords)), benchFolder(listSize(stockRecords)),
                                          QStringLiteral("bench-lists-%1").arg(stockRecords));
    return *workstation;
}

PgConnection &rawConnection(int stockRecords)
{
    auto &connection = kept().connections[stockRecords];
    if (!connection)
        connection = std::make_unique<PgConnection>(benchServerDatabase(listSize(stockRecords)));
    return *connection;
}

// Every value of the first page of rows, as a grid's first screen asks for them.
void readFirstPage(const RecordSet &set)
{
    const int rows = std::min(set.rowCount(), pageRows);
    const int columns = int(set.fieldNames().size());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(set.valueAt(row, column));
}

LatencyProbe *&runProbe()
{
    static LatencyProbe *probe = nullptr;
    return probe;
}

// Runs the action once an iteration and waits, in the event loop, for the first page, the count
// and the figures of the record sets, as a window would: the iteration's time is until all of them
// had come; the counters give the first page's time, the figures' and the longest block of the
// interface thread (LatencyProbe.h).
void measureActions(benchmark::State &state, const QList<RecordSet *> &sets, const QList<RecordSet *> &figureSets,
                    const std::function<void()> &action)
{
    ActionWatch watch(*runProbe());
    double first = 0, figures = 0, block = 0;
    int iterations = 0;
    for (auto _ : state) {
        const ActionFigures result = watch.measure([&] { return ActionWatch::Target{nullptr, sets, figureSets}; }, action);
        first += result.firstScreenMs;
        figures += result.figuresMs;
        block = std::max(block, result.longestBlockMs);
        state.SetIterationTime(std::max(result.firstScreenMs, result.figuresMs) / 1e3);
        ++iterations;
    }
    const double runs = std::max(iterations, 1);
    state.counters["first_page_ms"] = first / runs;
    state.counters["figures_ms"] = figures / runs;
    state.counters["block_ms"] = block;
}

void readAll(const PgConnection::Result &result)
{
    for (int row = 0; row < result.rows(); ++row)
        for (int column = 0; column < result.columns(); ++column)
            benchmark::DoNotOptimize(result.text(row, column));
}

long long count(PgConnection &raw, const std::string &sql, const std::vector<PgConnection::Value> &values = {})
{
    return raw.exec(sql, values).integer(0, 0);
}

// ---- The statements the record sets compose, as the server receives them ----

const SqlDialect &serverDialect()
{
    return listWorkstation(1000).database.dialect();
}

std::string quoted(const char *field)
{
    return serverDialect().quoteIdentifier(QString::fromLatin1(field)).toStdString();
}

std::string rowsOf(const std::string &statement)
{
    return "SELECT * FROM (" + statement + ") AS zarvo_rows";
}

std::string countOf(const std::string &statement, const std::string &where = {})
{
    return "SELECT COUNT(*) FROM (" + rowsOf(statement) + where + ") AS zarvo_count";
}

std::string pageOf(const std::string &statement, const std::string &where, const std::string &order, int firstPlaceholder)
{
    return rowsOf(statement) + where + " ORDER BY " + order + " LIMIT $" + std::to_string(firstPlaceholder) + " OFFSET $"
           + std::to_string(firstPlaceholder + 1);
}

std::string summaOf(const std::string &statement, const std::string &where = {})
{
    return "SELECT SUM(" + Values::summaExpression().toStdString() + ") FROM (" + rowsOf(statement) + where + ") AS zarvo_sum";
}

const std::string stockStatement = "select * from ZarvoBase";
const std::string journalStatement = "Select * from Invoice1";
const std::string linesStatement = "Select * from Invoice2  Where Sootv=$1";

std::string grupOrder()
{
    return serverDialect().orderTerm(QString::fromStdString(quoted("Grup")), true, false).toStdString() + ", " + quoted("ID");
}

std::string grupContains(int placeholder)
{
    return " WHERE "
           + serverDialect()
                 .containsCondition(QString::fromStdString(quoted("Grup")), QStringLiteral("$%1").arg(placeholder), true)
                 .toStdString();
}

const QString filterText = QStringLiteral("номер 5");

// ---- The stock list ----

void stockOpen(benchmark::State &state)
{
    RecordSet &stock = listWorkstation(int(state.range(0))).sets.stock.list;
    measureActions(state, {&stock}, {&stock}, [&] { stock.refresh(); });
}
void rawStockOpen(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(count(raw, countOf(stockStatement)));
        readAll(
            raw.exec(pageOf(stockStatement, {}, quoted("ID"), 1), {PgConnection::integer(pageRows), PgConnection::integer(0)}));
    }
}

void stockCount(benchmark::State &state)
{
    RecordSet &stock = listWorkstation(int(state.range(0))).sets.stock.list;
    for (auto _ : state) {
        stock.refresh();
        benchmark::DoNotOptimize(stock.rowCount());
    }
}
void rawStockCount(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(count(raw, countOf(stockStatement)));
}

void stockFooterSum(benchmark::State &state)
{
    RecordSet &stock = listWorkstation(int(state.range(0))).sets.stock.list;
    for (auto _ : state)
        benchmark::DoNotOptimize(stock.sum(QStringLiteral("Summa")));
}
void rawStockFooterSum(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.exec(summaOf(stockStatement)).number(0, 0));
}

void stockSortByName(benchmark::State &state)
{
    RecordSet &stock = listWorkstation(int(state.range(0))).sets.stock.list;
    measureActions(state, {&stock}, {&stock}, [&] {
        stock.setSort(QStringLiteral("Grup"), Qt::AscendingOrder);
        stock.refresh();
    });
    stock.clearSort();
    stock.refresh();
    stock.settle();
}
void rawStockSortByName(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(count(raw, countOf(stockStatement)));
        readAll(
            raw.exec(pageOf(stockStatement, {}, grupOrder(), 1), {PgConnection::integer(pageRows), PgConnection::integer(0)}));
    }
}

// A text typed into the name's filter cell: the rows holding it, their count, the first page and
// the footer's total.
void stockFilterName(benchmark::State &state)
{
    RecordSet &stock = listWorkstation(int(state.range(0))).sets.stock.list;
    measureActions(state, {&stock}, {&stock}, [&] {
        stock.setFilter({{QStringLiteral("Grup"), Condition::Op::Contains, filterText}});
        stock.refresh();
    });
    stock.clearFilter();
    stock.refresh();
    stock.settle();
}
void rawStockFilterName(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    const PgConnection::Value typed = PgConnection::text(filterText);
    for (auto _ : state) {
        benchmark::DoNotOptimize(count(raw, countOf(stockStatement, grupContains(1)), {typed}));
        readAll(raw.exec(pageOf(stockStatement, grupContains(1), quoted("ID"), 2),
                         {typed, PgConnection::integer(pageRows), PgConnection::integer(0)}));
        benchmark::DoNotOptimize(raw.exec(summaOf(stockStatement, grupContains(1)), {typed}).number(0, 0));
    }
}

// ---- The journal and its lines ----

// The journal reopened on its newest invoice, as after a posting or on the refresh button, with
// the first page of that invoice's lines.
void journalOpen(benchmark::State &state)
{
    InvoiceLists &invoices = listWorkstation(int(state.range(0))).sets.invoices;
    measureActions(state, {&invoices.journal, &invoices.lines}, {}, [&] {
        invoices.journal.refresh();
        invoices.lines.refresh();
        invoices.journal.last();
    });
}
void rawJournalOpen(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    const std::string journalPage = pageOf(journalStatement, {}, quoted("Code"), 1);
    const std::string linesPage = pageOf(linesStatement, {}, quoted("ID"), 2);
    for (auto _ : state) {
        const long long headers = count(raw, countOf(journalStatement));
        const long long newest =
            raw.exec(journalPage, {PgConnection::integer(pageRows), PgConnection::integer((headers - 1) / pageRows * pageRows)})
                .integer(int((headers - 1) % pageRows), 0);
        const PgConnection::Value code = PgConnection::integer(newest);
        benchmark::DoNotOptimize(count(raw, countOf(linesStatement), {code}));
        readAll(raw.exec(linesPage, {code, PgConnection::integer(pageRows), PgConnection::integer(0)}));
    }
}

// A step to the next invoice of the journal: its lines counted and their first page read.
void journalNextInvoice(benchmark::State &state)
{
    InvoiceLists &invoices = listWorkstation(int(state.range(0))).sets.invoices;
    invoices.journal.first();
    measureActions(state, {&invoices.lines}, {}, [&] {
        if (!invoices.journal.next())
            invoices.journal.first();
    });
}
void rawJournalNextInvoice(benchmark::State &state)
{
    PgConnection &raw = rawConnection(int(state.range(0)));
    const std::string linesPage = pageOf(linesStatement, {}, quoted("ID"), 2);
    long long code = 1;
    for (auto _ : state) {
        const PgConnection::Value bound = PgConnection::integer(++code);
        benchmark::DoNotOptimize(count(raw, countOf(linesStatement), {bound}));
        readAll(raw.exec(linesPage, {bound, PgConnection::integer(pageRows), PgConnection::integer(0)}));
    }
}

// ---- Posting ----

constexpr int postingStock = 100'000;
constexpr int largeInvoice = 1000;
constexpr int smallInvoice = 3;

// A pending line as the posting reads it from the local working table.
struct RawLine {
    long long id;
    std::string texts[6];
    double kol;
    double price;
};

// The working table file through the SQLite C API: for the libpq twin, which reads and clears it
// as the program does, and for putting back the lines a posting took away.
class WorkingTable {
public:
    explicit WorkingTable(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
        sqlite3_busy_timeout(m_db, 15000);
    }
    ~WorkingTable() { sqlite3_close_v2(m_db); }
    WorkingTable(const WorkingTable &) = delete;
    WorkingTable &operator=(const WorkingTable &) = delete;

    // The lines as the posting reads them: the columns it asks the pending record set for.
    std::vector<RawLine> read() const
    {
        sqlite3_stmt *select = prepare("SELECT \"ID\", \"Name\", \"Grup\", \"Podgroup\", \"Artikul\", \"Firma\", \"Strana\", "
                                       "\"Kol\", \"Price\" FROM (Select * From Temp) AS zarvo_rows");
        std::vector<RawLine> lines;
        while (sqlite3_step(select) == SQLITE_ROW) {
            RawLine line;
            line.id = sqlite3_column_int64(select, 0);
            for (int i = 0; i < 6; ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 1 + i));
                line.texts[i] = text ? text : "";
            }
            line.kol = sqlite3_column_double(select, 7);
            line.price = sqlite3_column_double(select, 8);
            lines.push_back(std::move(line));
        }
        sqlite3_finalize(select);
        return lines;
    }

    // What the posting does with its lines once they are on the server.
    void clear() const { exec("DELETE FROM Temp WHERE ID<>0"); }

    void fill(const std::vector<RawLine> &lines) const
    {
        exec("BEGIN");
        exec("DELETE FROM Temp");
        sqlite3_stmt *insert = prepare("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const RawLine &line : lines) {
            sqlite3_bind_int64(insert, 1, line.id);
            for (int i = 0; i < 6; ++i)
                sqlite3_bind_text(insert, 2 + i, line.texts[i].c_str(), int(line.texts[i].size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 8, line.kol);
            sqlite3_bind_double(insert, 9, line.price);
            if (sqlite3_step(insert) != SQLITE_DONE)
                fail();
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }

    // Keeps the first lines by ID and drops the others.
    void keepFirst(int lines) const
    {
        exec(("DELETE FROM Temp WHERE ID NOT IN (SELECT ID FROM Temp ORDER BY ID LIMIT " + std::to_string(lines) + ")").c_str());
    }

private:
    [[noreturn]] void fail() const { throw std::runtime_error(std::string("working table: ") + sqlite3_errmsg(m_db)); }
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail();
        return statement;
    }
    void exec(const char *sql) const
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    sqlite3 *m_db = nullptr;
};

// The tables of the posting benchmarks: 100,000 stock records, stock enough for every shipment;
// a workstation whose pending invoice holds 1,000 lines and one whose pending invoice holds 3 of
// them. A posting on a server takes its lines out of the working table: they are put back before
// every posting, out of the time measured.
struct PostingSite {
    QTemporaryDir large;
    QTemporaryDir small;
    QString connection;
    std::vector<RawLine> largeLines;
    std::vector<RawLine> smallLines;

    PostingSite()
    {
        generateProgramFolder(large.path(), BenchSize{postingStock, 0, 0});
        addPendingLines(large.path(), largeInvoice, 3, 1.0e9);
        QDir(small.path()).mkpath(QStringLiteral("Data"));
        const QString smallTemp = Places(small.path()).workingTablePath();
        if (!QFile::copy(Places(large.path()).workingTablePath(), smallTemp))
            throw std::runtime_error("cannot copy the working table");
        WorkingTable(smallTemp).keepFirst(smallInvoice);
        largeLines = WorkingTable(Places(large.path()).workingTablePath()).read();
        smallLines = WorkingTable(smallTemp).read();
        connection = setUpServerDatabase(large.path());
    }
};

Kept &kept()
{
    static Kept run;
    return run;
}

PostingSite &postingSite()
{
    auto &site = kept().postingSite;
    if (!site)
        site = std::make_unique<PostingSite>();
    return *site;
}

QString workstationFolder(int lines)
{
    return lines == largeInvoice ? postingSite().large.path() : postingSite().small.path();
}

const std::vector<RawLine> &pendingLines(int lines)
{
    return lines == largeInvoice ? postingSite().largeLines : postingSite().smallLines;
}

void postByProgram(benchmark::State &state, InvoiceMode mode, int lines)
{
    const Places places(workstationFolder(lines));
    Workstation workstation(postingSite().connection, workstationFolder(lines), QStringLiteral("bench-posting"));
    WorkingTable working(places.workingTablePath());
    Clock clock;
    PendingInvoice pending(workstation.sets.invoices.pending, workstation.sets.stock.list);
    InvoicePosting posting(workstation.database, workstation.sets.invoices, workstation.sets.stock, clock,
                           places.postingIdFile());
    for (auto _ : state) {
        state.PauseTiming();
        working.fill(pendingLines(lines));
        pending.reopen();
        const bool filled = workstation.sets.invoices.pending.rowCount() == lines;
        state.ResumeTiming();
        if (!filled) {
            state.SkipWithError("the working table does not hold the lines");
            break;
        }
        const InvoicePosting::Verdict verdict = posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), mode);
        if (verdict.outcome != InvoicePosting::Outcome::Posted || !verdict.message.isEmpty()) {
            state.SkipWithError(verdict.message.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

[[noreturn]] void failOn(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The posting id's file as the program writes it before it sends a posting: written under a
// temporary name, on the disk, renamed into place, and the folder's entry on the disk too.
void writePostingId(const std::string &file, const std::string &id)
{
    const std::string temporary = file + ".part";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        failOn(temporary);
    const std::string text = id + '\n';
    const bool written = ::write(descriptor, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0)
        failOn(file);
    const std::string folder = file.substr(0, file.rfind('/'));
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
}

// A posting as the program makes it on a server, each statement sent once through libpq: the
// posting id's file, the lines read from the working table, one read-committed transaction that
// locks the stock records in the order of their IDs (a receipt first the row of new goods),
// stores the header, the stock and the lines, the posting's id and the day of the change; then the
// lines cleared from the working table and the file removed.
void postRaw(PgConnection &raw, const WorkingTable &working, const std::string &idFile, bool receipt)
{
    const QDateTime moment = QDateTime::currentDateTime();
    const PgConnection::Value chislo = PgConnection::text(Values::dateTimeToStored(moment));
    const PgConnection::Value data = PgConnection::text(Values::dateToStored(moment.date()));
    if (::access(idFile.c_str(), F_OK) == 0)
        throw std::runtime_error("a posting id was left behind");
    const std::vector<RawLine> lines = working.read();
    if (lines.empty())
        throw std::runtime_error("no pending lines");
    const std::string postingId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    writePostingId(idFile, postingId);

    raw.exec("BEGIN");
    raw.exec("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
    if (receipt)
        raw.exec("Select Changed From ZarvoStockChanged FOR UPDATE");
    std::set<long long> ids;
    for (const RawLine &line : lines)
        ids.insert(line.id);
    for (long long id : ids)
        raw.exec("Select ID From ZarvoBase Where ID=$1 FOR UPDATE", {PgConnection::integer(id)});
    double total = 0;
    for (const RawLine &line : lines)
        total += line.kol * line.price;
    const long long code =
        raw.exec("Insert Into Invoice1 (Sender, Recipien, Summa, Chislo) VALUES ($1, $2, $3, $4) RETURNING Code",
                 {PgConnection::text(QStringLiteral("Поставщик")), PgConnection::text(QStringLiteral("Склад")),
                  PgConnection::number(Values::money(total)), chislo})
            .integer(0, 0);
    const char *const invoiceLine = "Insert Into Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
    for (const RawLine &line : lines) {
        const PgConnection::Value id = PgConnection::integer(line.id);
        std::vector<PgConnection::Value> texts(std::begin(line.texts), std::end(line.texts));
        if (receipt) {
            const PgConnection::Result stock = raw.exec("Select ID, Kol From ZarvoBase Where ID=$1", {id});
            if (stock.rows() == 0)
                throw std::runtime_error("stock record missing");
            std::vector<PgConnection::Value> values = texts;
            values.insert(values.end(), {PgConnection::number(line.kol + stock.number(0, 1)), PgConnection::number(line.price),
                                         data, PgConnection::text(QString::fromLatin1(stock.text(0, 0)))});
            raw.exec("Update ZarvoBase Set Name=$1, Grup=$2, Podgroup=$3, Artikul=$4, Firma=$5, Strana=$6, Kol=$7, "
                     "Price=$8, Data=$9 Where ID=$10",
                     values);
        } else {
            const PgConnection::Result stock =
                raw.exec("Select Name, Grup, Podgroup, Artikul, Firma, Strana, Kol From ZarvoBase Where ID=$1", {id});
            if (stock.rows() == 0)
                throw std::runtime_error("stock record missing");
            const double left = stock.number(0, 6) - line.kol;
            if (left < 0)
                throw std::runtime_error("stock exhausted");
            for (int i = 0; i < 6; ++i)
                texts[i] = stock.text(0, i);
            raw.exec("Update ZarvoBase Set Kol=$1 Where ID=$2", {PgConnection::number(left), id});
        }
        std::vector<PgConnection::Value> values{PgConnection::integer(code)};
        values.insert(values.end(), texts.begin(), texts.end());
        values.insert(values.end(), {PgConnection::number(line.kol), PgConnection::number(line.price)});
        raw.exec(invoiceLine, values);
    }
    raw.exec("Insert Into ZarvoPostings (Id, Posted) VALUES ($1, $2)", {postingId, chislo});
    raw.exec("UPDATE ZarvoStockChanged SET Changed = CURRENT_DATE WHERE Changed <> CURRENT_DATE");
    raw.exec("COMMIT");
    working.clear();
    if (::unlink(idFile.c_str()) != 0)
        failOn(idFile);
}

void postByLibpq(benchmark::State &state, bool receipt, int lines)
{
    const Places places(workstationFolder(lines));
    PgConnection raw(postingSite().connection);
    const WorkingTable working(places.workingTablePath());
    const std::string idFile = QFile::encodeName(places.postingIdFile()).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        working.fill(pendingLines(lines));
        state.ResumeTiming();
        postRaw(raw, working, idFile, receipt);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// ---- The table of ratios ----

// The console's report, and at the end each program benchmark beside its libpq twin: both times
// and how many times slower the program is.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    // With repetitions, the median of a benchmark's repetitions stands for it.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred || run.iterations == 0)
                continue;
            // Named without the kind of time, which the program's and libpq's runs may measure apart.
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const double seconds = run.real_accumulated_time / double(run.iterations);
            const auto slash = name.find('/');
            const std::string kind = name.substr(0, slash);
            const std::string rest = slash == std::string::npos ? std::string() : name.substr(slash + 1);
            std::map<std::string, double> *times = kind == "program" ? &m_program : kind == "libpq" ? &m_raw : nullptr;
            if (!times)
                continue;
            if (times == &m_program && !m_program.count(rest))
                m_order.push_back(rest);
            if (median || !m_fromMedian.count(name)) {
                (*times)[rest] = seconds;
                if (times == &m_program) {
                    const auto block = run.counters.find("block_ms");
                    const auto first = run.counters.find("first_page_ms");
                    m_block[rest] = block == run.counters.end() ? -1.0 : double(block->second);
                    m_first[rest] = first == run.counters.end() ? -1.0 : double(first->second);
                }
                if (median)
                    m_fromMedian.insert(name);
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %12s %12s %12s %12s %8s\n", "benchmark", "program ms", "libpq ms", "1st page ms", "block ms",
                    "ratio");
        for (const std::string &name : m_order) {
            const auto raw = m_raw.find(name);
            if (raw == m_raw.end())
                continue;
            std::printf("%-40s %12.3f %12.3f %12.1f %12.1f %8.2f\n", name.c_str(), m_program[name] * 1e3, raw->second * 1e3,
                        m_first[name], m_block[name], m_program[name] / raw->second);
        }
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, double> m_program;
    std::map<std::string, double> m_raw;
    std::map<std::string, double> m_first; // of the program's actions measured by the probe; -1 for the others
    std::map<std::string, double> m_block;
    std::set<std::string> m_fromMedian;
};

using Body = std::function<void(benchmark::State &)>;

// Each size's program benchmark right before its libpq twin, so that both meet the server alike.
void registerPair(const std::string &name, const Body &program, const Body &raw, const std::vector<int> &sizes,
                  bool measuredByProbe = false)
{
    const std::vector<int> runs = sizes.empty() ? std::vector<int>{-1} : sizes;
    for (int size : runs) {
        for (const auto &[kind, body] : {std::pair{"program/", program}, std::pair{"libpq/", raw}}) {
            benchmark::internal::Benchmark *bench = benchmark::RegisterBenchmark((kind + name).c_str(), body);
            if (size >= 0)
                bench->Arg(size);
            bench->Unit(benchmark::kMillisecond);
            if (measuredByProbe && kind == std::string("program/"))
                bench->UseManualTime();
            else
                bench->UseRealTime();
            // A million records: a few iterations are enough.
            if (size >= 1'000'000)
                bench->Iterations(3);
        }
    }
}

void registerAll()
{
    const std::vector<int> sizes{1000, 100'000, 1'000'000};
    registerPair("stockOpen", stockOpen, rawStockOpen, sizes, true);
    registerPair("stockCount", stockCount, rawStockCount, sizes);
    registerPair("stockFooterSum", stockFooterSum, rawStockFooterSum, sizes);
    registerPair("stockSortByName", stockSortByName, rawStockSortByName, sizes, true);
    registerPair("stockFilterName", stockFilterName, rawStockFilterName, sizes, true);
    registerPair("journalOpen", journalOpen, rawJournalOpen, sizes, true);
    registerPair("journalNextInvoice", journalNextInvoice, rawJournalNextInvoice, sizes, true);
    registerPair(
        "smallReceipt", [](benchmark::State &state) { postByProgram(state, InvoiceMode::Receipt, smallInvoice); },
        [](benchmark::State &state) { postByLibpq(state, true, smallInvoice); }, {});
    registerPair(
        "smallShipment", [](benchmark::State &state) { postByProgram(state, InvoiceMode::Shipment, smallInvoice); },
        [](benchmark::State &state) { postByLibpq(state, false, smallInvoice); }, {});
    registerPair(
        "largeReceipt", [](benchmark::State &state) { postByProgram(state, InvoiceMode::Receipt, largeInvoice); },
        [](benchmark::State &state) { postByLibpq(state, true, largeInvoice); }, {});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LatencyProbe probe;
    runProbe() = &probe;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kept() = {};
    stopBenchServer();
    return 0;
}
