// Posting a 1,000-line receipt and a 1,000-line shipment over a stock table of 100,000 records,
// by the program's posting and by the same statements run straight through the SQLite C API in
// one transaction. Time is wall-clock time: the commit waits for the disk.

#include "BenchData.h"

#include "ProgramLists.h"
#include "gui/widgets/MessageBoxes.h"
#include "invoices/InvoicePosting.h"
#include "invoices/PendingInvoice.h"
#include "storage/Clock.h"
#include "storage/Database.h"
#include "storage/Values.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times invoice posting along two paths over one shared temporary folder. The program's path
// builds its record sets on a Database and calls InvoicePosting::post once an iteration; the
// comparison path opens the same files through Raw and runs postRaw, which reads Temp, stores a
// header, then changes the stock and adds an invoice line for each pending line before one commit.
// Connections are opened ahead of the timed loops. Raw postings are committed and not undone, so
// later benchmarks start from the stock and invoices they leave.
constexpr int stockRecords = 100000;
constexpr int invoiceLines = 1000;

// Every benchmark posts on the same program folder; the stock is large enough for every shipment.
struct ProgramFolder {
    // Removes the folder and its databases when the object is destroyed, which for the shared
    // instance is at program exit.
    QTemporaryDir dir;
    ProgramFolder()
    {
        generateProgramFolder(dir.path(), BenchSize{stockRecords, 0, 0});
        addPendingLines(dir.path(), invoiceLines, 3, 1.0e9);
    }
    Places places() const { return Places(dir.path()); }
};

const ProgramFolder &programFolder()
{
    // Built on the first call and shared from then on, so a first call inside a timed loop would
    // add the generation of the whole stock to the result.
    static const ProgramFolder folder;
    return folder;
}

// A box during a benchmark means the posting did not happen: that ends the run.
class FailingBoxes : public MessageBoxes {
public:
    void inform(const QString &text) override { throw std::runtime_error(text.toStdString()); }
    void error(const QString &text) override { throw std::runtime_error(text.toStdString()); }
    bool confirm(const QString &, Buttons) override { return true; }
};

void postByProgram(benchmark::State &state, InvoiceMode mode)
{
    const Places places = programFolder().places();
    Database database;
    database.connect(places);
    // Declared after the database it refers to, so it is destroyed first.
    ProgramLists sets(database);
    FailingBoxes boxes;
    Clock clock;
    PendingInvoice pending(sets.invoices.pending, sets.stock.list);
    InvoicePosting posting(database, sets.invoices, sets.stock, clock, places.postingIdFile());
    pending.reopen();
    // An error reported before the loop keeps the loop from running, so an incomplete invoice
    // gives no misleading time.
    if (sets.invoices.pending.rowCount() != invoiceLines)
        state.SkipWithError("the working table does not hold the lines");
    for (auto _ : state) {
        if (posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), mode).outcome != InvoicePosting::Outcome::Posted)
            state.SkipWithError("not posted");
    }
    // Makes the report give lines per second: 2 iterations count as 2,000 items.
    state.SetItemsProcessed(state.iterations() * invoiceLines);
    sets.closeAll();
}

void BM_ProgramReceipt(benchmark::State &state)
{
    postByProgram(state, InvoiceMode::Receipt);
}
void BM_ProgramShipment(benchmark::State &state)
{
    postByProgram(state, InvoiceMode::Shipment);
}

// The reopening of the lists that follows a posting, for comparison with the posting itself.
void BM_ProgramRefreshAfterPosting(benchmark::State &state)
{
    const Places places = programFolder().places();
    Database database;
    database.connect(places);
    ProgramLists sets(database);
    Clock clock;
    InvoicePosting posting(database, sets.invoices, sets.stock, clock, places.postingIdFile());
    // The lists are opened ahead of the loop, so that it times reopening them and not the first
    // opening.
    sets.openAtStartUp();
    for (auto _ : state)
        posting.refreshAfterPosting();
    sets.closeAll();
}

// ---- The same statements through the SQLite C API ----

class Raw {
public:
    explicit Raw(const Places &places)
    {
        const std::string stock = places.inDatabaseFolder(QStringLiteral("ZarvoBase.DB")).toStdString();
        check(sqlite3_open_v2(stock.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr));
        sqlite3_busy_timeout(m_db, 15000);
        // With rollback journals SQLite commits a transaction over several attached files as a
        // whole; in WAL mode a crash could leave some files changed and others not. attach() sets
        // the same mode for each further file, as the mode belongs to a schema.
        exec("PRAGMA main.journal_mode=DELETE");
        attach(places.inDatabaseFolder(QStringLiteral("Invoice1.DB")).toStdString(), "invoice_headers");
        attach(places.inDatabaseFolder(QStringLiteral("Invoice2.DB")).toStdString(), "invoice_lines");
        attach(places.workingTablePath().toStdString(), "working");
    }
    ~Raw() { sqlite3_close_v2(m_db); }
    // The handle has one owner: a copy would close it a second time.
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    class Statement {
    public:
        // Compiles the SQL once; the object can then be bound, stepped and reset many times. It
        // must not outlive the Raw whose handle it uses.
        Statement(sqlite3 *db, const char *sql) : m_db(db) { check(db, sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr)); }
        ~Statement() { sqlite3_finalize(m_stmt); }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        // The name includes its colon, as written in the SQL.
        int index(const char *name) const { return sqlite3_bind_parameter_index(m_stmt, name); }
        void bind(const char *name, const std::string &text)
        {
            // The length is in bytes: the nine Cyrillic letters of "Поставщик" are passed as 18.
            // SQLITE_TRANSIENT makes SQLite take its own copy, so callers may pass temporaries.
            sqlite3_bind_text(m_stmt, index(name), text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
        void bind(const char *name, double value) { sqlite3_bind_double(m_stmt, index(name), value); }
        // Overloads keep quantities as REAL and IDs as INTEGER. A plain int argument would be
        // ambiguous, hence the sqlite3_int64 variables in postRaw.
        void bind(const char *name, sqlite3_int64 value) { sqlite3_bind_int64(m_stmt, index(name), value); }
        // True means a row is ready to read, false that the statement has finished; any other
        // result throws.
        bool step()
        {
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                check(m_db, rc);
            return false;
        }
        // Bound values survive a reset, so only the parameters that change need binding again.
        void reset() { sqlite3_reset(m_stmt); }
        std::string text(int column) const
        {
            const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            // NULL becomes an empty string. The byte count is asked for after the text, so it
            // belongs to the UTF-8 form.
            return chars ? std::string(chars, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string();
        }
        double number(int column) const { return sqlite3_column_double(m_stmt, column); }
        sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

    private:
        sqlite3 *m_db;
        sqlite3_stmt *m_stmt = nullptr;
    };

    void exec(const char *sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }
    sqlite3 *db() const { return m_db; }

    static void check(sqlite3 *db, int rc)
    {
        // ROW and DONE are normal results of a step. The message belongs to the connection's
        // latest call, so check at once, before another call replaces it.
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

private:
    void check(int rc) const { check(m_db, rc); }
    void attach(const std::string &path, const std::string &schema)
    {
        Statement statement(m_db, ("ATTACH DATABASE :file AS " + schema).c_str());
        // Binding the path means quotes in a folder name need no escaping.
        statement.bind(":file", path);
        statement.step();
        exec(("PRAGMA " + schema + ".journal_mode=DELETE").c_str());
    }

    sqlite3 *m_db = nullptr;
};

struct RawLine {
    sqlite3_int64 id;
    std::string texts[6];
    double kol;
    double price;
};

// In the order of RawLine::texts and of the text columns in both Selects; the loops pair them by
// index, so all must change together.
const char *const textNames[6] = {":TName", ":TGrup", ":TPodgroup", ":TArtikul", ":TFirma", ":TStrana"};

void postRaw(Raw &raw, bool receipt)
{
    // Read once, so the header and every stock record of a receipt carry the same moment.
    const std::string chislo = Values::dateTimeToStored(QDateTime::currentDateTime()).toStdString();
    const std::string data = chislo.substr(0, 10);
    {
        Raw::Statement count(raw.db(), "Select Count(*) From Temp");
        if (!count.step() || count.integer(0) == 0)
            throw std::runtime_error("no pending lines");
    }
    // Takes the write lock now and not at the first update, so no other writer can change the
    // stock between reading a quantity and storing the new one.
    raw.exec("BEGIN IMMEDIATE");
    std::vector<RawLine> lines;
    {
        Raw::Statement select(raw.db(), "Select ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price From Temp");
        while (select.step()) {
            RawLine line;
            line.id = select.integer(0);
            // Column 0 is the ID, so text i sits in column i + 1: Artikul, index 3, comes from
            // column 4.
            for (int i = 0; i < 6; ++i)
                line.texts[i] = select.text(1 + i);
            line.kol = select.number(7);
            line.price = select.number(8);
            lines.push_back(std::move(line));
        }
    }
    double total = 0;
    {
        // Lines of 2 at 10.5 and 3 at 4 give 21 + 12 = 33; a missing quantity or price counts as
        // 0.
        Raw::Statement sum(raw.db(), "Select Sum(COALESCE(Kol, 0) * COALESCE(Price, 0)) From Temp");
        sum.step();
        total = Values::money(sum.number(0));
    }
    Raw::Statement header(raw.db(), "Insert Into Invoice1 (Sender, Recipien, Summa, Chislo) "
                                    "VALUES (:TSender, :TRecipien, :TSumma, :TChislo)");
    header.bind(":TSender", std::string("Поставщик"));
    header.bind(":TRecipien", std::string("Склад"));
    header.bind(":TSumma", total);
    header.bind(":TChislo", chislo);
    header.step();
    // Must be read before the first invoice line goes in, as that insert replaces the connection's
    // last row ID.
    const sqlite3_int64 code = sqlite3_last_insert_rowid(raw.db());
    Raw::Statement invoiceLine(raw.db(), "Insert Into Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, "
                                         "Kol, Price) VALUES (:TSootv, :TName, :TGrup, :TPodgroup, :TArtikul, "
                                         ":TFirma, :TStrana, :TKol, :TPrice)");
    // Bound once for the whole invoice; the resets in the loops below leave it in place.
    invoiceLine.bind(":TSootv", code);
    if (receipt) {
        Raw::Statement byId(raw.db(), "Select ID, Kol From ZarvoBase Where ID=:TID");
        Raw::Statement update(raw.db(), "Update ZarvoBase Set Name=:TName, Grup=:TGrup, Podgroup=:TPodgroup, "
                                        "Artikul=:TArtikul, Firma=:TFirma, Strana=:TStrana, Kol=:TKol, Price=:TPrice, "
                                        "Data=:TData Where ID=:TID");
        for (const RawLine &line : lines) {
            byId.bind(":TID", line.id);
            if (!byId.step())
                throw std::runtime_error("stock record missing");
            const sqlite3_int64 stockId = byId.integer(0);
            const double stockKol = byId.number(1);
            // The columns were copied out first, because a reset makes them unreadable.
            byId.reset();
            for (int i = 0; i < 6; ++i)
                update.bind(textNames[i], line.texts[i]);
            // A receipt adds to the stock: 5 received on 20 gives 25. The texts and price are
            // overwritten with the line's.
            update.bind(":TKol", line.kol + stockKol);
            update.bind(":TPrice", line.price);
            update.bind(":TData", data);
            update.bind(":TID", stockId);
            update.step();
            update.reset();
            for (int i = 0; i < 6; ++i)
                invoiceLine.bind(textNames[i], line.texts[i]);
            invoiceLine.bind(":TKol", line.kol);
            invoiceLine.bind(":TPrice", line.price);
            invoiceLine.step();
            invoiceLine.reset();
        }
    } else {
        // A shipment takes the texts for the invoice from the stock record, not from the pending
        // line, and changes only the quantity there.
        Raw::Statement byId(raw.db(), "Select Name, Grup, Podgroup, Artikul, Firma, Strana, Kol From ZarvoBase Where ID=:TID");
        Raw::Statement update(raw.db(), "Update ZarvoBase Set Kol=:TKol Where ID=:TID");
        for (const RawLine &line : lines) {
            byId.bind(":TID", line.id);
            if (!byId.step())
                throw std::runtime_error("stock record missing");
            std::string texts[6];
            for (int i = 0; i < 6; ++i)
                texts[i] = byId.text(i);
            const double left = byId.number(6) - line.kol;
            byId.reset();
            // Shipping the last piece is allowed: 5 from 5 leaves 0, while 5 from 3 leaves -2 and
            // stops. Each update precedes the next read, so two lines of 6 for one record holding
            // 10 fail at the second.
            if (left < 0)
                throw std::runtime_error("stock exhausted");
            update.bind(":TKol", left);
            update.bind(":TID", line.id);
            update.step();
            update.reset();
            for (int i = 0; i < 6; ++i)
                invoiceLine.bind(textNames[i], texts[i]);
            invoiceLine.bind(":TKol", line.kol);
            invoiceLine.bind(":TPrice", line.price);
            invoiceLine.step();
            invoiceLine.reset();
        }
    }
    // One commit covers the header, the stock and all the lines, so the wait for the disk comes
    // once a posting, not once a line.
    raw.exec("COMMIT");
}

void BM_RawReceipt(benchmark::State &state)
{
    Raw raw(programFolder().places());
    for (auto _ : state)
        postRaw(raw, true);
    state.SetItemsProcessed(state.iterations() * invoiceLines);
}

void BM_RawShipment(benchmark::State &state)
{
    Raw raw(programFolder().places());
    for (auto _ : state)
        postRaw(raw, false);
    state.SetItemsProcessed(state.iterations() * invoiceLines);
}

} // namespace

// Real time is used because CPU time would leave out the waits for the disk.
BENCHMARK(BM_RawReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgramReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawShipment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgramShipment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgramRefreshAfterPosting)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Removes the library's own flags from argv; whatever is left is reported as unrecognized and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    programFolder(); // made before the first timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
