// The import of a warehouse kept by the earlier program in Paradox tables: 100,000 stock records,
// 100,000 invoice headers and 500,000 invoice lines. Measured beside the same records read by
// pxlib (PX_get_record and its converters) and inserted into the same tables of ours through the
// SQLite C API. Time is wall-clock time: the import waits for the disk.
//
// The Paradox tables are made once and kept in the build folder: making them takes a while.

#include "BenchData.h"
#include "ParadoxFixture.h"

#include "import/ParadoxImport.h"
#include "import/ParadoxTable.h"
#include "import/TableConversion.h"
#include "import/TableLayouts.h"
#include "storage/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

// pxlib's header declares its C functions without extern "C".
extern "C" {
#include <paradox.h>
}

namespace {

// The default sizes of BenchSize. They name the folder of the kept tables, set the number of rows
// made and give the record count that the import and the pxlib reference are checked against.
constexpr BenchSize size;
const char *const tableFiles[] = {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"};

// The Paradox tables of the benchmark, made the first time and kept.
QString paradoxFolder()
{
    // The sizes are part of the name, as in paradox-100000-100000-500000, so other sizes get
    // tables of their own instead of picking up these.
    const QString folder =
        QStringLiteral(ZARVO_BENCH_CACHE_DIR "/paradox-%1-%2-%3").arg(size.stockRecords).arg(size.headers).arg(size.lines);
    // This marker is created after the last table. A run that was interrupted leaves none, and the
    // next run writes the tables again.
    const QString complete = folder + QStringLiteral("/complete");
    if (QFileInfo::exists(complete))
        return folder;
    QDir().mkpath(folder);
    std::fprintf(stderr, "making the Paradox tables in %s\n", qPrintable(folder));
    using namespace ParadoxFixture;
    const QDate firstDay(2004, 1, 1);
    writeMany(folder + QStringLiteral("/ZarvoBase.DB"), stockFields(), size.stockRecords, [&](int i) {
        // The formulas are those of generateProgramFolder, but i starts at 0 here and at 1 there.
        // i * 7919 is computed as int: the last record gives 99,999 * 7919 = 791,892,081, while
        // more than about 271,000 records would overflow it.
        return stock(i + 1, QStringLiteral("Категория %1").arg(i % 40), QStringLiteral("Товар номер %1").arg(i),
                     i % 10 == 0 ? 0.0 : double(i % 500), (i % 9973) / 7.0 + 1, firstDay.addDays(i % 3000),
                     QStringLiteral("Раздел %1").arg(i % 25), QStringLiteral("АРТ-%1").arg(i * 7919 % 1000003),
                     QStringLiteral("Фирма %1").arg(i % 300), QStringLiteral("Страна %1").arg(i % 30));
    });
    writeMany(folder + QStringLiteral("/Invoice1.DB"), headerFields(), size.headers, [&](int i) {
        // Headers lie 13 minutes apart: the first at 08:00, the second at 08:13.
        return header(i + 1, QDateTime(firstDay, QTime(8, 0)).addSecs(i * 13 * 60), QStringLiteral("Отправитель %1").arg(i % 200),
                      QStringLiteral("Получатель %1").arg(i % 500), (i % 100000) / 3.0);
    });
    writeMany(folder + QStringLiteral("/Invoice2.DB"), lineFields(), size.lines, [&](int i) {
        // The header number is 1 + i % headers, which matches the IDs 1..headers given above. With
        // the default sizes every header gets five lines.
        Row row = line(i + 1, 1 + i % size.headers, QStringLiteral("Категория %1").arg(i % 40),
                       QStringLiteral("Товар номер %1").arg(i), double(1 + i % 50), (i % 9973) / 7.0 + 1);
        // Fields 4 to 7 are texts that the call of line is not given, so they are filled in by
        // position.
        row[4] = QStringLiteral("Раздел %1").arg(i % 25);
        row[5] = QStringLiteral("АРТ-%1").arg(i);
        row[6] = QStringLiteral("Фирма %1").arg(i % 300);
        row[7] = QStringLiteral("Страна %1").arg(i % 30);
        return row;
    });
    // Opening for writing is enough to create the empty marker; its existence is what the check
    // above looks for.
    QFile(complete).open(QIODevice::WriteOnly);
    return folder;
}

// A program folder whose database folder holds copies of the Paradox tables.
struct ImportFolder {
    QTemporaryDir dir;
    // Works on copies so that the kept Paradox tables remain as they are for the next iteration.
    // The working table is the exception: it comes from the empty SQLite tables. The first call
    // may also have to make the Paradox tables.
    ImportFolder()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("Data"));
        root.mkpath(QStringLiteral("Recoil"));
        for (const char *file : tableFiles)
            QFile::copy(paradoxFolder() + QLatin1Char('/') + QLatin1String(file), data(QLatin1String(file)));
        QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/Temp.db"), data(QStringLiteral("Temp.db")));
    }
    QString data(const QString &file) const { return dir.path() + QStringLiteral("/Data/") + file; }
    // Points both the database folder and the stock table at the copies in the temporary folder.
    Places places() const
    {
        Places places(dir.path());
        places.setDatabaseFolder(places.dataFolder());
        places.setStockTablePath(data(QStringLiteral("ZarvoBase.DB")));
        return places;
    }
};

// Answers true to every step and shows nothing, so the measured time holds no drawing of progress.
class Silent : public ImportProgress {
public:
    bool report(const ImportStep &) override { return true; }
};

// The first operand is widened so that the sum is formed in 64 bits; the default sizes give
// 700,000.
qint64 allRecords()
{
    return qint64(size.stockRecords) + size.headers + size.lines;
}

// The whole import as the program runs it: conversion, checks, copies of the originals, replacement.
void BM_ProgramImport(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Made anew for each iteration, since the import replaces the tables it reads. The timer
        // is stopped meanwhile, which also leaves out the making of the Paradox tables.
        const ImportFolder folder;
        Silent progress;
        state.ResumeTiming();
        const ImportSummary summary = ParadoxImport(folder.places(), QDate(2026, 12, 22)).run(progress);
        if (summary.rows != allRecords())
            state.SkipWithError("not every record was imported");
    }
    // Lets the library report records per second, which makes the three benchmarks comparable.
    state.SetItemsProcessed(state.iterations() * allRecords());
}

// Compares the text of the names, not the pointers. Whatever is not one of the two invoice files
// gets the stock layout.
const TableLayouts::Layout &layoutOf(const char *file)
{
    if (qstrcmp(file, "Invoice1.DB") == 0)
        return TableLayouts::invoiceHeaders();
    if (qstrcmp(file, "Invoice2.DB") == 0)
        return TableLayouts::invoiceLines();
    return TableLayouts::stock();
}

// The conversion of the three tables alone, as the reference below does it.
void BM_ProgramConversion(benchmark::State &state)
{
    // Fetched before the loop, so that making the tables on a first run isn't timed.
    const QString source = paradoxFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        state.ResumeTiming();
        for (const char *file : tableFiles) {
            const ParadoxTable table(source + QLatin1Char('/') + QLatin1String(file));
            convertTable(table, TableLayouts::map(table, layoutOf(file)), target.filePath(QLatin1String(file)),
                         [](qint64) { return true; });
        }
    }
    state.SetItemsProcessed(state.iterations() * allRecords());
}

// ---- The reference: pxlib reading, the SQLite C API inserting ----

struct PxDoc {
    // Owns the pxlib document and the stream below it. PX_open_fp leaves the stream to its caller,
    // so the destructor closes the document first and the file after it. Copying is ruled out
    // because two owners would release both twice.
    pxdoc_t *doc = PX_new();
    FILE *file = nullptr;
    explicit PxDoc(const QString &path) : file(std::fopen(QFile::encodeName(path).constData(), "rb"))
    {
        if (!file || PX_open_fp(doc, file) < 0)
            throw std::runtime_error("pxlib cannot open the table");
        // SQLite takes the bound text as UTF-8, so pxlib has to convert it from the code page of
        // the table.
        PX_set_targetencoding(doc, "UTF-8");
    }
    ~PxDoc()
    {
        PX_close(doc);
        PX_delete(doc);
        if (file)
            std::fclose(file);
    }
    PxDoc(const PxDoc &) = delete;
    PxDoc &operator=(const PxDoc &) = delete;
};

// Lets through the three results that are no errors: OK from most calls, DONE and ROW from a step.
// The message is read from the connection, so it has to be called right after the failing call.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Copies one Paradox table into a new SQLite file and returns its number of records. The first
// schema statement has to create the table, because the INSERT is prepared right after it; the
// other statements wait until the rows are in. All of it runs in one transaction.
qint64 referenceTable(const QString &source, const QString &target, const char *file)
{
    const TableLayouts::Layout &layout = layoutOf(file);
    QStringList statements;
    for (const Schema::TableFile &tableFile : Schema::parse(Schema::builtIn())) {
        if (tableFile.fileName == QLatin1String(layout.fileName))
            statements = tableFile.statements;
    }
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(QFile::encodeName(target).constData(), &db));
    check(db, sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr));
    check(db, sqlite3_exec(db, statements.first().toUtf8().constData(), nullptr, nullptr, nullptr));
    std::string insert = std::string("INSERT INTO ") + layout.table + " VALUES (";
    // Gives one placeholder per layout column, so three columns make VALUES (?, ?, ?). The INSERT
    // names no columns, so their number has to equal that of the table.
    for (size_t i = 0; i < layout.columns.size(); ++i)
        insert += i == 0 ? "?" : ", ?";
    insert += ")";
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr));

    PxDoc paradox(source);
    const int fields = PX_get_num_fields(paradox.doc);
    const pxfield_t *field = PX_get_fields(paradox.doc);
    // One buffer of the record size serves all records; each read overwrites the one before.
    std::vector<char> record(size_t(PX_get_recordsize(paradox.doc)));
    const int records = PX_get_num_records(paradox.doc);
    for (int row = 0; row < records; ++row) {
        if (!PX_get_record(paradox.doc, row, record.data()))
            throw std::runtime_error("pxlib cannot read a record");
        char *data = record.data();
        // Every column is empty unless pxlib reads a value for it.
        sqlite3_clear_bindings(statement);
        for (int i = 0; i < fields; ++i) {
            // SQLite numbers parameters from 1. Field i goes to column i + 1, so the Paradox
            // fields must stand in the order of the table's columns.
            const int column = i + 1;
            long whole = 0;
            double number = 0;
            char text[32];
            switch (field[i].px_ftype) {
            case pxfAlpha: {
                char *alpha = nullptr;
                // The pxlib converters return a positive number when the field holds a value.
                // Otherwise nothing is bound and the column becomes NULL.
                if (PX_get_data_alpha(paradox.doc, data, field[i].px_flen, &alpha) > 0 && alpha) {
                    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the string can be
                    // freed on the next line and the local buffer reused for later fields.
                    sqlite3_bind_text(statement, column, alpha, -1, SQLITE_TRANSIENT);
                    paradox.doc->free(paradox.doc, alpha);
                }
                break;
            }
            case pxfLong:
            case pxfAutoInc:
                if (PX_get_data_long(paradox.doc, data, field[i].px_flen, &whole) > 0)
                    sqlite3_bind_int64(statement, column, whole);
                break;
            case pxfNumber:
            case pxfCurrency:
                if (PX_get_data_double(paradox.doc, data, field[i].px_flen, &number) > 0)
                    sqlite3_bind_double(statement, column, number);
                break;
            case pxfDate:
                if (PX_get_data_long(paradox.doc, data, field[i].px_flen, &whole) > 0) {
                    int year = 0, month = 0, day = 0;
                    // A Paradox date counts days from 1 January of year 1, which is day 1. Adding
                    // 1721425 turns it into the serial day number that the function expects,
                    // 1721426 for that first day.
                    PX_SdnToGregorian(whole + 1721425, &year, &month, &day);
                    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
                    sqlite3_bind_text(statement, column, text, -1, SQLITE_TRANSIENT);
                }
                break;
            case pxfTimestamp:
                if (PX_get_data_double(paradox.doc, data, field[i].px_flen, &number) > 0) {
                    // A timestamp is in milliseconds. Whole seconds divided by 86400 give the day,
                    // converted like a date, and the remainder gives the time: 29580 seconds
                    // become 08:13:00.
                    const long long seconds = static_cast<long long>(number / 1000.0);
                    int year = 0, month = 0, day = 0;
                    PX_SdnToGregorian(static_cast<long>(seconds / 86400) + 1721425, &year, &month, &day);
                    const int inDay = static_cast<int>(seconds % 86400);
                    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, inDay / 3600,
                                  inDay / 60 % 60, inDay % 60);
                    sqlite3_bind_text(statement, column, text, -1, SQLITE_TRANSIENT);
                }
                break;
            default: break;
            }
            // Has to happen for every field, also for an empty one or a type the switch passes
            // over, or the following fields would be read from the wrong place. Lengths of 4 and
            // 30 put the third field at offset 34.
            data += field[i].px_flen;
        }
        check(db, sqlite3_step(statement));
        // Makes the statement ready for the next row but keeps its bound values, which is why the
        // loop clears them for each record.
        sqlite3_reset(statement);
    }
    // sqlite3_close refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(statement);
    for (qsizetype i = 1; i < statements.size(); ++i)
        check(db, sqlite3_exec(db, statements.at(i).toUtf8().constData(), nullptr, nullptr, nullptr));
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    return records;
}

void BM_PxlibReadingSqliteInserting(benchmark::State &state)
{
    // As in the conversion benchmark, the tables are made before the timing starts.
    const QString source = paradoxFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        state.ResumeTiming();
        qint64 records = 0;
        for (const char *file : tableFiles)
            records +=
                referenceTable(source + QLatin1Char('/') + QLatin1String(file), target.filePath(QLatin1String(file)), file);
        // The three counts have to add up to the 700,000 records of the default sizes, so a short
        // read can't pass as a fast one.
        if (records != allRecords())
            state.SkipWithError("not every record was read");
    }
    state.SetItemsProcessed(state.iterations() * allRecords());
}

// Three iterations are set by hand; otherwise the library would choose their number from the time
// they take.
BENCHMARK(BM_ProgramImport)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ProgramConversion)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PxlibReadingSqliteInserting)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace

// No window is opened here, so a QCoreApplication is enough. It exists before the benchmarks start
// and outlives them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
