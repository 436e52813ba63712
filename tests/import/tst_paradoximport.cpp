/*
 * Checks the import of the earlier program's tables from end to end: the values it converts, the
 * input it refuses, and what is on the disk after it fails, is stopped or is killed. Most tests
 * write a small warehouse into a fresh folder, spoil or disturb it, run the import and compare
 * file hashes with a snapshot taken beforehand. importFolder runs the import inside the test,
 * where a RecordedProgress can stop it or act between tables. runImport and startImport launch a
 * copy of the program instead, for its output and exit codes and for killing it at a chosen point.
 * The expected counts and keys follow from the records in writeWarehouse, so a change there has to
 * be carried into the tests.
 */
#include "HeldImport.h"
#include "ParadoxFixture.h"
#include "ReadOnlyFile.h"
#include "TestProgramFolder.h"
#include "import/ParadoxImport.h"
#include "import/ParadoxTable.h"
#include "import/TableConversion.h"
#include "storage/Database.h"
#include "storage/Failure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <functional>
#include <memory>
#include <signal.h>
#include <sys/resource.h>

using namespace ParadoxFixture;

namespace {

// Fixed, so that the folder of copies has a name the tests can spell out: Data.paradox-2026-12-22.
const QDate today(2026, 12, 22);

// Progress that records what it was told and stops when asked to.
class RecordedProgress : public ImportProgress {
public:
    // Returning false stops the import. The default lets it run to its end, so a test sets this
    // when it wants to stop or to do something in the middle.
    std::function<bool(const ImportStep &)> answer = [](const ImportStep &) { return true; };
    QStringList tablesBegun;
    QStringList tablesDone;
    bool report(const ImportStep &step) override
    {
        if (tablesBegun.isEmpty() || tablesBegun.last() != step.file)
            tablesBegun << step.file;
        return answer(step);
    }
    // Left empty unless a test sets it, hence the check in tableDone: calling an empty
    // std::function throws.
    std::function<void(const ImportStep &)> whenDone;
    void tableDone(const ImportStep &step) override
    {
        tablesDone << step.file;
        if (whenDone)
            whenDone(step);
    }
};

QByteArray fileHash(const QString &path)
{
    // A file that cannot be opened gives an empty array, which differs from the hash of any
    // content, even of an empty file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every row of a table file, each value with the engine's type of it ("integer 5", "text Обувь",
// "null"), in the order of the key.
QStringList storedRows(const QString &path, const QString &table)
{
    // Qt keeps connections in one register for the whole process, by name. A fresh name keeps this
    // connection apart from the one the program's own Database uses.
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        // The connection and its queries live in this inner block because removeDatabase may be
        // called only when no object uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return {QStringLiteral("cannot open")};
        QSqlQuery columns(db);
        // In the order the columns were created, which is the order the expected strings list them
        // in.
        columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
        QStringList typed;
        // In SQL, joining anything with NULL gives NULL, so without COALESCE one empty column
        // would blank out the whole row. With it, a null column reads "null" and a space; before
        // the separator that makes the two spaces seen in the expected strings, "null  | null ".
        while (columns.next())
            typed << QStringLiteral("typeof(%1) || ' ' || COALESCE(%1, '')").arg(columns.value(0).toString());
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(typed.join(QStringLiteral(" || ' | ' || ")), table));
        while (query.next())
            rows << query.value(0).toString();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The files of a folder, by name, with what they hold.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden files are included, so that a leftover whose name starts with a dot is noticed as
    // well. Subfolders are not looked into.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        contents.insert(file.fileName(), fileHash(file.absoluteFilePath()));
    return contents;
}

} // namespace

class ParadoxImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;

    QString data(const QString &file) const { return folder->dataFile(file); }
    QString recoil(const QString &file) const { return folder->path() + QStringLiteral("/Recoil/") + file; }

    // A warehouse of the earlier program: its three tables, its working table and two backup copies.
    void writeWarehouse() const
    {
        // Keys 1, 2 and 5 leave a gap, record 2 has nothing but its key, and record 5 has a
        // negative quantity and a price of zero, which must stay distinct from null. Altogether
        // the six files hold 3 + 2 + 2 + 1 + 1 + 0 = 9 records, the total the command line test
        // expects.
        write(data(QStringLiteral("ZarvoBase.DB")), stockFields(),
              {stock(1, QStringLiteral("Обувь"), QStringLiteral("Сапоги «Зима»"), 2.0, 1500.5, QDate(2004, 1, 26),
                     QStringLiteral("Мужская"), QStringLiteral("АРТ-1"), QStringLiteral("Скороход"), QStringLiteral("Россия")),
               stock(2, {}, {}, QVariant(), QVariant()),
               stock(5, QStringLiteral("Ёлки"), QStringLiteral("Ель"), -3.25, 0.0, QDate(1999, 12, 31))});
        // The first moment has 700 milliseconds to lose; the second is midnight on a leap day,
        // with all other fields null.
        write(data(QStringLiteral("Invoice1.DB")), headerFields(),
              {header(1, QDateTime(QDate(2004, 1, 26), QTime(14, 30, 15, 700)), QStringLiteral("Поставщик"),
                      QStringLiteral("Склад №1"), 3001.0),
               header(3, QDateTime(QDate(2004, 2, 29), QTime(0, 0)), {}, {}, QVariant())});
        // Both lines name a header that exists, 1 and 3, so a summary of this warehouse has no
        // lines without an invoice to report.
        write(data(QStringLiteral("Invoice2.DB")), lineFields(),
              {line(1, 1, QStringLiteral("Обувь"), QStringLiteral("Сапоги «Зима»"), 2.0, 1500.5),
               line(4, 3, QStringLiteral("Ёлки"), QStringLiteral("Ель"), 1.0, QVariant())});
        write(data(QStringLiteral("Temp.db")), workingFields(),
              {{100000001, QStringLiteral("Ручной"), QStringLiteral("Товар"), QVariant(), QVariant(), QVariant(), QVariant(), 1.0,
                10.0}});
        write(recoil(QStringLiteral("20.12.2026.DB")), stockFields(),
              {stock(1, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 4.0, 100.0)});
        // A backup copy with no records has to be converted too, to an empty table.
        write(recoil(QStringLiteral("21.12.2026.DB")), stockFields(), {});
    }

    // Runs the import over the folder; the failure's message, or empty when it succeeded.
    QString importFolder(ImportProgress &progress) const
    {
        try {
            // The import reports failure by throwing, and a stop by the user arrives the same way.
            // Turning both into text lets a test compare with one QCOMPARE, where an empty string
            // means success.
            ParadoxImport(folder->places(), today).run(progress);
        } catch (const Failure &failure) {
            return failure.message();
        }
        return {};
    }
    QString importFolder() const
    {
        // For tests that need no say in the progress: the default answer does not stop the import.
        RecordedProgress progress;
        return importFolder(progress);
    }

    // The files of the folders Data and Recoil with what they hold.
    struct Snapshot {
        // Data and Recoil are kept apart because some tests expect one of them to change while the
        // other must not.
        QMap<QString, QByteArray> data;
        QMap<QString, QByteArray> recoil;
    };
    Snapshot snapshot() const
    {
        // Take it after the input has been damaged and before the import starts, so that the
        // comparison shows the import's work alone.
        return {folderContents(folder->path() + QStringLiteral("/Data")),
                folderContents(folder->path() + QStringLiteral("/Recoil"))};
    }
    // What a failed import must leave: the originals as they were, nothing of its own.
    void verifyUntouched(const Snapshot &before) const
    {
        // A failed QCOMPARE returns from this helper, not from the test that called it. The test
        // is marked as failed all the same, but its following lines still run.
        QCOMPARE(folderContents(folder->path() + QStringLiteral("/Data")), before.data);
        QCOMPARE(folderContents(folder->path() + QStringLiteral("/Recoil")), before.recoil);
        // The copies of the originals go to folders beside Data and Recoil, so a third folder here
        // means that a failed import left its copies behind.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Data", "Recoil"}));
    }

    // A copy of the program in the folder, so that the folder is its program folder.
    QString installProgram() const
    {
        // Copied once for each test folder and reused by later runs in the same test. If copying
        // fails the path is empty, and starting the process then fails.
        const QString program = folder->path() + QStringLiteral("/zarvo");
        if (!QFile::exists(program) && !QFile::copy(QStringLiteral(ZARVO_EXECUTABLE), program))
            return {};
        return program;
    }
    // The program started as "zarvo --import Data", optionally told to wait at a point to be killed.
    std::unique_ptr<QProcess> startImport(const QString &holdAt = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The hold point is handed over in the environment of this one process, so neither the
        // test itself nor other runs stop there.
        if (!holdAt.isEmpty())
            environment.insert(QStringLiteral("ZARVO_IMPORT_TEST_HOLD"), holdAt);
        process->setProcessEnvironment(environment);
        process->start(installProgram(), {QStringLiteral("--import"), folder->path() + QStringLiteral("/Data")});
        // The process is still running when it is returned. The caller owns it, and destroying the
        // QProcess kills a program that has not ended.
        return process;
    }
    struct Finished {
        // The value for a run that timed out or crashed. It equals none of the codes the tests
        // expect, which are 0, 1 and 2.
        int exitCode = -1;
        QString out;
        QString err;
    };
    Finished runImport(const QStringList &arguments = {}) const
    {
        QProcess process;
        process.start(installProgram(), arguments.isEmpty()
                                            ? QStringList{QStringLiteral("--import"), folder->path() + QStringLiteral("/Data")}
                                            : arguments);
        // A program that hangs gives the default Finished after a minute, and the process is
        // killed when the QProcess goes out of scope.
        if (!process.waitForFinished(60000))
            return {};
        // The exit code means something only after a normal exit; after a crash it is replaced by
        // -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    // Kills the program once it says it waits at its point. The wait ends as well when the
    // program ends without having said so, which fails the test.
    QStringList leftovers() const
    {
        // Lists what an import puts into the two folders for its own use: new tables under their
        // temporary names and the journal. The names come without their folder, those of Data
        // first.
        QStringList files;
        for (const QString &sub : {QStringLiteral("/Data"), QStringLiteral("/Recoil")}) {
            for (const QString &name : QDir(folder->path() + sub).entryList(QDir::Files)) {
                if (name.endsWith(ParadoxImport::temporarySuffix()) || name.endsWith(QStringLiteral(".journal")))
                    files << name;
            }
        }
        return files;
    }

private slots:
    // A new folder for every test and every data row, so no run sees tables converted by an
    // earlier one.
    void init() { folder = std::make_unique<TestProgramFolder>(); }
    void cleanup() { folder.reset(); }

    void everyFieldKindIsKeptWithItsNulls()
    {
        writeWarehouse();
        // Hashed before the import, because afterwards this path holds the converted table and the
        // original is found among the copies.
        const QByteArray stockOriginal = fileHash(data(QStringLiteral("ZarvoBase.DB")));
        RecordedProgress progress;
        QCOMPARE(importFolder(progress), QString());
        // Three tables, the working table and two backup copies.
        QCOMPARE(progress.tablesDone.size(), 6);

        // The stored types are checked along with the values: a quantity of 2 must come back as
        // real 2.0, and a field without a value as null, not as zero or empty text.
        QCOMPARE(storedRows(data(QStringLiteral("ZarvoBase.DB")), QStringLiteral("ZarvoBase")),
                 (QStringList{"integer 1 | text Обувь | text Сапоги «Зима» | text Мужская | text АРТ-1 | text Скороход | "
                              "text Россия | real 2.0 | real 1500.5 | text 2004-01-26",
                              "integer 2 | null  | null  | null  | null  | null  | null  | null  | null  | null ",
                              "integer 5 | text Ёлки | text Ель | null  | null  | null  | null  | real -3.25 | real 0.0 | "
                              "text 1999-12-31"}));
        // Timestamps keep whole seconds, so a moment never moves to the next day.
        QCOMPARE(storedRows(data(QStringLiteral("Invoice1.DB")), QStringLiteral("Invoice1")),
                 (QStringList{"integer 1 | text 2004-01-26 14:30:15 | text Поставщик | text Склад №1 | real 3001.0",
                              "integer 3 | text 2004-02-29 00:00:00 | null  | null  | null "}));
        QCOMPARE(
            storedRows(data(QStringLiteral("Invoice2.DB")), QStringLiteral("Invoice2")),
            (QStringList{"integer 1 | integer 1 | text Обувь | text Сапоги «Зима» | null  | null  | null  | null  | "
                         "real 2.0 | real 1500.5",
                         "integer 4 | integer 3 | text Ёлки | text Ель | null  | null  | null  | null  | real 1.0 | null "}));
        QCOMPARE(
            storedRows(data(QStringLiteral("Temp.db")), QStringLiteral("Temp")),
            (QStringList{"integer 100000001 | text Ручной | text Товар | null  | null  | null  | null  | real 1.0 | real 10.0"}));
        QCOMPARE(storedRows(recoil(QStringLiteral("20.12.2026.DB")), QStringLiteral("ZarvoBase")).size(), 1);
        QCOMPARE(storedRows(recoil(QStringLiteral("21.12.2026.DB")), QStringLiteral("ZarvoBase")), QStringList());

        // The originals are kept beside their folders; nothing of the import's own is left.
        const QString copies = folder->path() + QStringLiteral("/Data.paradox-2026-12-22");
        // The same hash shows that the copy is the original file byte for byte, not a table
        // written anew.
        QCOMPARE(fileHash(copies + QStringLiteral("/ZarvoBase.DB")), stockOriginal);
        QVERIFY(ParadoxTable::isParadoxTable(copies + QStringLiteral("/Temp.db")));
        QVERIFY(ParadoxTable::isParadoxTable(folder->path() + QStringLiteral("/Recoil.paradox-2026-12-22/20.12.2026.DB")));
        // The exact list also rules out temporary files and a journal, and shows that each table
        // kept its name, down to the small letters of Temp.db.
        QCOMPARE(QDir(folder->path() + QStringLiteral("/Data")).entryList(QDir::Files),
                 (QStringList{"Invoice1.DB", "Invoice2.DB", "Temp.db", "ZarvoBase.DB"}));
        QCOMPARE(QDir(folder->path() + QStringLiteral("/Recoil")).entryList(QDir::Files),
                 (QStringList{"20.12.2026.DB", "21.12.2026.DB"}));

        // The program opens the converted tables, and new keys continue above the largest.
        Places places = folder->places();
        // Points the program's database at the folder just converted, so the keys below are given
        // out by the program's own tables.
        places.setDatabaseFolder(places.dataFolder());
        Database database;
        database.connect(places);
        // The largest keys are 5, 3 and 4, so the next ones are 6, 4 and 5. Numbering by the count
        // of records would give 4, 3 and 3 instead.
        QCOMPARE(folder->addStock(QStringLiteral("Новый"), QStringLiteral("Товар"), 1, 1), 6);
        QCOMPARE(folder->addHeader(QStringLiteral("2026-12-22 10:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1), 4);
        QCOMPARE(folder->addLine(4, QStringLiteral("Новый"), QStringLiteral("Товар"), 1, 1), 5);
    }

    void otherFieldKindsThatHoldTheValues()
    {
        // Whole numbers where numbers are expected, a date where a moment is, short keys.
        auto stockKinds = stockFields();
        // Fields are replaced by position: 0 is the key, 7 the quantity and 8 the price. The
        // length has to fit the type, 4 bytes for Long and 2 for Short.
        stockKinds[0] = {QStringLiteral("ID"), ParadoxTable::Long, 4};
        stockKinds[7] = {QStringLiteral("Kol"), ParadoxTable::Short, 2};
        stockKinds[8] = {QStringLiteral("Price"), ParadoxTable::Long, 4};
        // Holds a negative whole number, a zero and a null, which must become real -12.0, real 0.0
        // and null.
        write(data(QStringLiteral("ZarvoBase.DB")), stockKinds,
              {stock(7, QStringLiteral("А"), QStringLiteral("Б"), -12, 250000),
               stock(8, QStringLiteral("А"), QStringLiteral("В"), 0, QVariant())});
        auto headerKinds = headerFields();
        headerKinds[1] = {QStringLiteral("Chislo"), ParadoxTable::Date, 4};
        // A date without a time becomes the midnight that begins it, 2004-03-28 00:00:00.
        write(data(QStringLiteral("Invoice1.DB")), headerKinds,
              {header(3, QDate(2004, 3, 28), QStringLiteral("А"), QStringLiteral("Б"), 5)});
        auto lineKinds = lineFields();
        lineKinds[0] = {QStringLiteral("ID"), ParadoxTable::Short, 2};
        lineKinds[1] = {QStringLiteral("Sootv"), ParadoxTable::Short, 2};
        write(data(QStringLiteral("Invoice2.DB")), lineKinds, {line(2, 3, QStringLiteral("А"), QStringLiteral("Б"), 1.5, 2.5)});

        // These kinds differ from the usual ones but can hold the values without loss, so the
        // import must accept them and store the columns' own types.
        QCOMPARE(importFolder(), QString());
        QCOMPARE(storedRows(data(QStringLiteral("ZarvoBase.DB")), QStringLiteral("ZarvoBase")),
                 (QStringList{"integer 7 | text А | text Б | null  | null  | null  | null  | real -12.0 | real 250000.0 | null ",
                              "integer 8 | text А | text В | null  | null  | null  | null  | real 0.0 | null  | null "}));
        QCOMPARE(storedRows(data(QStringLiteral("Invoice1.DB")), QStringLiteral("Invoice1")),
                 (QStringList{"integer 3 | text 2004-03-28 00:00:00 | text А | text Б | real 5.0"}));
        QCOMPARE(storedRows(data(QStringLiteral("Invoice2.DB")), QStringLiteral("Invoice2")),
                 (QStringList{"integer 2 | integer 3 | text А | text Б | null  | null  | null  | null  | real 1.5 | real 2.5"}));
    }

    void keysWithGapsAndAnEmptiedBlock()
    {
        // Three blocks of records; the earlier program then deleted every record of the middle one
        // and a few of the others, which leaves an empty block in the chain.
        const QString path = data(QStringLiteral("ZarvoBase.DB"));
        // Written empty first, just to learn from the file how many records of this layout fit in
        // a block. The second write replaces it.
        write(path, stockFields(), {});
        const int perBlock = recordsPerBlock(path);
        std::vector<Row> rows;
        for (int id = 1; id <= perBlock * 3; ++id)
            rows.push_back(stock(id, QStringLiteral("Категория"), QStringLiteral("Товар %1").arg(id), id, 2.5));
        write(path, stockFields(), rows);
        // Positions count from 0, so the two records from position 3 on are those with keys 4 and
        // 5.
        deleteRecords(path, 3, 2);
        // The first block is now two records shorter, so the middle block starts at position
        // perBlock - 2. With 10 to a block, positions 8 to 17 hold keys 11 to 20. Swapping the two
        // deletions would need other positions.
        deleteRecords(path, perBlock - 2, perBlock);
        // The warehouse needs its invoice tables as well; empty ones leave the stock as the thing
        // under test.
        write(data(QStringLiteral("Invoice1.DB")), headerFields(), {});
        write(data(QStringLiteral("Invoice2.DB")), lineFields(), {});

        QCOMPARE(importFolder(), QString());
        QStringList kept;
        double total = 0;
        // Builds the expected keys by the same gaps: 4, 5 and the whole middle block are skipped.
        for (int id = 1; id <= perBlock * 3; ++id) {
            if (id == 4 || id == 5 || (id > perBlock && id <= 2 * perBlock))
                continue;
            kept << QString::number(id);
            // Each record has its key as the quantity and 2.5 as the price, so the sum goes wrong
            // if a quantity is read from a neighbouring record.
            total += id * 2.5;
        }
        QCOMPARE(
            folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT group_concat(ID) FROM ZarvoBase")).toString(),
            kept.join(QLatin1Char(',')));
        QCOMPARE(
            folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT SUM(Kol*Price) FROM ZarvoBase")).toDouble(),
            total);
        // The last block was not touched, so its final key is still the largest, and the gaps
        // below it are not filled.
        QCOMPARE(folder->addStock(QStringLiteral("Новый"), QStringLiteral("Товар"), 1, 1), perBlock * 3 + 1);
    }

    void badInputLeavesEverythingAsItWas_data()
    {
        // Chooses the branch that spoils the warehouse. The second column lists fragments that
        // must all be in the failure's message, beginning with the file to blame.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("message");
        QTest::newRow("header counts more records") << "more" << QStringList{"ZarvoBase.DB", "по заголовку 4 записей", "— 3"};
        QTest::newRow("header counts fewer records") << "fewer" << QStringList{"ZarvoBase.DB", "по заголовку 2 записей", "— 3"};
        QTest::newRow("truncated file") << "truncated" << QStringList{"Invoice2.DB", "повреждён или обрезан"};
        QTest::newRow("field no column takes") << "extra field" << QStringList{"ZarvoBase.DB", "поле Skidka не нужно"};
        QTest::newRow("missing field") << "missing field" << QStringList{"Invoice1.DB", "нет поля Summa"};
        QTest::newRow("field of another kind") << "alpha quantity" << QStringList{"ZarvoBase.DB", "поле Kol имеет тип Alpha"};
        QTest::newRow("memo field") << "memo" << QStringList{"ZarvoBase.DB", "поле Strana имеет тип Memo"};
        QTest::newRow("key twice") << "duplicate key" << QStringList{"Invoice1.DB", "Code=1", "дважды"};
        QTest::newRow("number that is none") << "nan" << QStringList{"ZarvoBase.DB", "ID=2", "поле Price", "не число"};
        QTest::newRow("backup copy damaged") << "damaged copy" << QStringList{"21.12.2026.DB", "по заголовку 9 записей"};
        // QString::arg replaces the lowest numbered placeholder it finds, even one that came in
        // with an inserted text. If the file name were inserted first and the counts after it, a
        // count would land in the name's %2; the fragments therefore ask for the name intact and
        // for 9 and 3 in their places.
        QTest::newRow("copy whose name holds a percent sign")
            << "damaged copy %2" << QStringList{"21.12.2026 %2.DB", "по заголовку 9 записей, а в блоках данных — 3"};
        QTest::newRow("only one table is Paradox") << "mixed" << QStringList{"Invoice1.DB, Invoice2.DB", "не таблицы Paradox"};
        QTest::newRow("field type that disagrees with its length")
            << "short of eight bytes" << QStringList{"ZarvoBase.DB", "поле Kol типа Short длиной 8 байт", "длина 2"};
        QTest::newRow("field lengths that run past their values")
            << "lengths 15 and 1" << QStringList{"ZarvoBase.DB", "поле Kol типа Number длиной 15 байт", "длина 8"};
        QTest::newRow("chain of blocks in a circle")
            << "circle" << QStringList{"ZarvoBase.DB", "повреждён или обрезан", "цепочка блоков данных нарушена"};
        QTest::newRow("byte Windows-1251 leaves undefined")
            << "byte 0x98" << QStringList{"ZarvoBase.DB", "ID=2", "поле Name", "Windows-1251"};
        QTest::newRow("password in the second header part") << "password" << QStringList{"ZarvoBase.DB", "защищена паролем"};
        QTest::newRow("password in the first header part") << "old password" << QStringList{"ZarvoBase.DB", "защищена паролем"};
        QTest::newRow("moment far outside the calendar")
            << "moment 1e300" << QStringList{"Invoice1.DB", "Code=3", "поле Chislo", "несуществующий момент времени"};
        QTest::newRow("working table not readable")
            << "damaged working table" << QStringList{"Temp.db", "не является таблицей Paradox"};
        QTest::newRow("backup copy header not recognised")
            << "damaged copy header" << QStringList{"20.12.2026.DB", "не является таблицей Paradox"};
    }
    void badInputLeavesEverythingAsItWas()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, message);
        // Every case starts from a complete, readable warehouse, so the one thing spoilt below is
        // the one thing the import can object to.
        writeWarehouse();
        // Three records with keys 1 to 3, for cases that need to know how many there are or to
        // reach the second one.
        const std::vector<Row> threeStock{stock(1, QStringLiteral("А"), QStringLiteral("Б"), 1.0, 1.0),
                                          stock(2, QStringLiteral("А"), QStringLiteral("В"), 1.0, 2.0),
                                          stock(3, QStringLiteral("А"), QStringLiteral("Г"), 1.0, 3.0)};
        // The block goes on holding three records while the header claims 4 or 2, so the two
        // counts disagree in either direction.
        if (damage == "more" || damage == "fewer") {
            write(data(QStringLiteral("ZarvoBase.DB")), stockFields(), threeStock);
            setHeaderRecordCount(data(QStringLiteral("ZarvoBase.DB")), damage == "more" ? 4 : 2);
        } else if (damage == "truncated") {
            // Cutting the end off leaves the header readable, so the damage shows when the data
            // blocks are reached.
            QFile file(data(QStringLiteral("Invoice2.DB")));
            QVERIFY(file.resize(file.size() - 100));
        } else if (damage == "extra field") {
            // The table has no records, so the refusal can come from the list of fields alone; the
            // same goes for the missing field and the wrong kinds below.
            auto fields = stockFields();
            fields.push_back({QStringLiteral("Skidka"), ParadoxTable::Number, 8});
            write(data(QStringLiteral("ZarvoBase.DB")), fields, {});
        } else if (damage == "missing field") {
            auto fields = headerFields();
            // The last header field is Summa, the one the message must name.
            fields.pop_back();
            write(data(QStringLiteral("Invoice1.DB")), fields, {});
        } else if (damage == "alpha quantity" || damage == "memo") {
            auto fields = stockFields();
            for (Field &field : fields) {
                if (damage == "alpha quantity" && field.name == "Kol")
                    field = {QStringLiteral("Kol"), ParadoxTable::Alpha, 8};
                if (damage == "memo" && field.name == "Strana")
                    field = {QStringLiteral("Strana"), ParadoxTable::Memo, 10};
            }
            write(data(QStringLiteral("ZarvoBase.DB")), fields, {});
        } else if (damage == "duplicate key") {
            // Two headers with the same key but different moments: neither may be dropped silently
            // in favour of the other.
            write(data(QStringLiteral("Invoice1.DB")), headerFields(),
                  {header(1, QDateTime(QDate(2004, 1, 1), QTime(1, 0)), QStringLiteral("А"), QStringLiteral("Б"), 1.0),
                   header(1, QDateTime(QDate(2004, 1, 2), QTime(1, 0)), QStringLiteral("А"), QStringLiteral("Б"), 1.0)});
        } else if (damage == "nan") {
            // Price begins after the key of 4 bytes, six text fields of 40 and the quantity of 8:
            // 4 + 240 + 8 = 252. Record 1 is the second one, as records count from 0, which gives
            // the ID=2 of the message.
            write(data(QStringLiteral("ZarvoBase.DB")), stockFields(), threeStock);
            // Price of the second record: a positive quiet NaN with its sign bit inverted, as the format keeps numbers.
            overwriteField(data(QStringLiteral("ZarvoBase.DB")), 1, 4 + 6 * 40 + 8, QByteArray::fromHex("fff8000000000000"));
        } else if (damage == "damaged copy" || damage == "damaged copy %2") {
            // The plain name spoils a copy that writeWarehouse made; the name with %2 adds a
            // seventh file to the warehouse.
            const QString copy =
                recoil(damage == "damaged copy" ? QStringLiteral("21.12.2026.DB") : QStringLiteral("21.12.2026 %2.DB"));
            write(copy, stockFields(), threeStock);
            setHeaderRecordCount(copy, 9);
        } else if (damage == "short of eight bytes" || damage == "lengths 15 and 1" || damage == "circle") {
            // Kol is the eighth field, Price the ninth.
            write(data(QStringLiteral("ZarvoBase.DB")), stockFields(), threeStock);
            // The record keeps its size, as the field stays 8 bytes long. The fault is that a
            // Short takes 2, so it has to be found field by field.
            if (damage == "short of eight bytes")
                setFieldTypeAndLength(data(QStringLiteral("ZarvoBase.DB")), 7, ParadoxTable::Short, 8);
            if (damage == "lengths 15 and 1") {
                // 15 + 1 is as long as 8 + 8, so the record's total length still agrees. Only a
                // check of each field's own length finds this.
                setFieldTypeAndLength(data(QStringLiteral("ZarvoBase.DB")), 7, ParadoxTable::Number, 15);
                setFieldTypeAndLength(data(QStringLiteral("ZarvoBase.DB")), 8, ParadoxTable::Currency, 1);
            }
            // Block 1 names itself as the next one. A reader that followed the chain without
            // keeping count would not come to its end.
            if (damage == "circle")
                setNextBlock(data(QStringLiteral("ZarvoBase.DB")), 1, 1);
        } else if (damage == "byte 0x98") {
            // Name follows the key of 4 bytes directly, hence position 4 in record 1, the second
            // record.
            write(data(QStringLiteral("ZarvoBase.DB")), stockFields(), threeStock);
            // "Р", the undefined byte, "ссия": the Name of the second record.
            overwriteField(data(QStringLiteral("ZarvoBase.DB")), 1, 4, QByteArray::fromHex("d098f1f1e8ff00"));
        } else if (damage == "password" || damage == "old password") {
            // The mark of a password, where tables since version 5 keep it or where older ones did.
            write(data(QStringLiteral("ZarvoBase.DB")), stockFields(), threeStock);
            // The file object ends with this branch, which closes the file and writes out its
            // buffer before the snapshot below is taken.
            QFile file(data(QStringLiteral("ZarvoBase.DB")));
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(damage == "password" ? 0x5C : 0x25));
            QCOMPARE(file.write(QByteArray::fromHex("001effff")), 4);
        } else if (damage == "moment 1e300") {
            // Chislo of the second header, 1e300 milliseconds, as the format keeps numbers.
            overwriteField(data(QStringLiteral("Invoice1.DB")), 1, 4, QByteArray::fromHex("fe37e43c8800759c"));
        } else if (damage == "damaged working table") {
            // The whole file is replaced, header included, so it cannot be recognised as a table
            // at all. The working table must stop the import just as the main ones do.
            QFile file(data(QStringLiteral("Temp.db")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, '\x5a'));
        } else if (damage == "damaged copy header") {
            // A file type that no Paradox file has.
            QFile file(recoil(QStringLiteral("20.12.2026.DB")));
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(4) && file.write("\x0b", 1) == 1);
        } else if (damage == "mixed") {
            // QFile::copy does not overwrite, so the old files have to go first. The stock stays a
            // table of the earlier program while both invoice tables are already in the new
            // format.
            QFile::remove(data(QStringLiteral("Invoice1.DB")));
            QFile::remove(data(QStringLiteral("Invoice2.DB")));
            QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/Invoice1.DB"), data(QStringLiteral("Invoice1.DB")));
            QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/Invoice2.DB"), data(QStringLiteral("Invoice2.DB")));
        }
        // Taken after the damage: the import must leave the damaged files too exactly as it found
        // them.
        const Snapshot before = snapshot();

        const QString failure = importFolder();
        // An import that wrongly succeeds gives an empty message, which is shown as "(imported)"
        // so that the log does not end in a blank.
        for (const QString &part : message)
            QVERIFY2(failure.contains(part), qPrintable(failure.isEmpty() ? QStringLiteral("(imported)") : failure));
        verifyUntouched(before);
    }

    void stoppingLeavesEverythingAsItWas()
    {
        writeWarehouse();
        const Snapshot before = snapshot();
        RecordedProgress progress;
        // Tables count from 1, so the first two are finished and the first report of the third one
        // stops the import; hence two entries in tablesDone.
        progress.answer = [](const ImportStep &step) { return step.table < 3; };
        QCOMPARE(importFolder(progress), ImportCancelled().message());
        QCOMPARE(progress.tablesDone.size(), 2);
        verifyUntouched(before);
        // Stopped at the last moment, after every table has been converted.
        progress.answer = [](const ImportStep &step) { return step.rowsDone < step.rows || step.table < step.tables; };
        // The condition is false once the sixth table has all its rows. That table is the empty
        // backup copy, where 0 of 0 rows already counts as complete. All the new files are ready
        // by then, yet none may take the place of an original.
        QCOMPARE(importFolder(progress), ImportCancelled().message());
        verifyUntouched(before);
    }

    void tableWrittenDuringTheImportIsNotReplaced_data()
    {
        QTest::addColumn<bool>("rightAfterTheStock");
        QTest::newRow("while the invoices are converted") << false;
        QTest::newRow("right after the stock is converted") << true;
    }
    void tableWrittenDuringTheImportIsNotReplaced()
    {
        // The earlier program, still at work elsewhere, adds a record to the stock while the
        // import runs.
        QFETCH(bool, rightAfterTheStock);
        writeWarehouse();
        RecordedProgress progress;
        // The progress may report the same table more than once. The flag keeps the outside writer
        // to a single write, as a program adding a record would do.
        bool written = false;
        const auto writeStock = [&] {
            if (written)
                return;
            // Two records instead of the warehouse's three, so the record count at the end tells
            // which version of the file survived.
            write(data(QStringLiteral("ZarvoBase.DB")), stockFields(),
                  {stock(1, QStringLiteral("А"), QStringLiteral("Б"), 1.0, 1.0),
                   stock(2, QStringLiteral("А"), QStringLiteral("В"), 1.0, 1.0)});
            written = true;
        };
        progress.answer = [&](const ImportStep &step) {
            // Table 2 is the first after the stock: the stock has been read and converted, but not
            // yet replaced.
            if (!rightAfterTheStock && step.table == 2)
                writeStock();
            return true;
        };
        // The earliest moment after the conversion of the stock, before the next table begins. A
        // check of the original that was made too late would take the changed file for the one it
        // had read.
        if (rightAfterTheStock)
            progress.whenDone = [&](const ImportStep &step) {
                if (step.table == 1)
                    writeStock();
            };
        // Only the Recoil part is compared afterwards, because the test itself changes Data during
        // the import.
        const Snapshot before = snapshot();
        const QString failure = importFolder(progress);
        QVERIFY2(failure.contains(data(QStringLiteral("ZarvoBase.DB"))) && failure.contains(QStringLiteral("изменилась")),
                 qPrintable(failure));
        QVERIFY(ParadoxTable::isParadoxTable(data(QStringLiteral("ZarvoBase.DB"))));
        // The record added by the other program is still there: the file was neither replaced nor
        // restored from an older copy.
        QCOMPARE(ParadoxTable(data(QStringLiteral("ZarvoBase.DB"))).recordCount(), 2);
        QCOMPARE(snapshot().recoil, before.recoil);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Data", "Recoil"}));
    }

    void fileHeldByAnotherProgramIsNamed_data()
    {
        // A shell command run with the file as $1 and the tool's path as %1: it locks the file,
        // says "held" and keeps the lock until it is killed.
        QTest::addColumn<QString>("tool");
        // On Linux a whole-file lock and a record lock do not see each other, so the import has to
        // look for both. Each kind gets its own row.
        QTest::addColumn<QString>("command");
        // The shell opens the file as descriptor 9 and locks it. exec then turns the shell into
        // sleep, which inherits the descriptor, so the lock belongs to the process that the test
        // kills.
        QTest::newRow("whole-file lock") << "flock"
                                         << R"(exec 9<"$1"; %1 -x 9; echo held; exec sleep 60)";
        // Here exec replaces the shell by the interpreter itself. A record lock belongs to the
        // process that took it, so killing that process releases it.
        QTest::newRow("record lock")
            << "python3"
            << R"(exec %1 -c 'import fcntl, sys, time; f = open(sys.argv[1], "r+b"); fcntl.lockf(f, fcntl.LOCK_EX); print("held", flush=True); time.sleep(60)' "$1")";
    }

    void fileHeldByAnotherProgramIsNamed()
    {
        QFETCH(QString, tool);
        QFETCH(QString, command);
        const QString toolPath = QStandardPaths::findExecutable(tool);
        // Without the tool there is no lock to meet, and the import would simply succeed.
        if (toolPath.isEmpty())
            QSKIP("the locking tool is not installed");
        writeWarehouse();
        const Snapshot before = snapshot();
        // One process that holds the lock until it is killed.
        QProcess holder;
        // After "-c" and the command, sh takes the next argument as $0 and the one after it as $1.
        // "holder" fills $0, so the table's path arrives as $1.
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), command.arg(toolPath), QStringLiteral("holder"),
                                            data(QStringLiteral("Invoice1.DB"))});
        // Waits for the word "held", which is printed once the lock is taken. Starting the import
        // earlier would be a race with the shell.
        QVERIFY(holder.waitForReadyRead(10000));
        const QString failure = importFolder();
        holder.kill();
        // The lock is gone only when the process has ended, so this wait is needed before the
        // second import below can succeed.
        holder.waitForFinished();
        QVERIFY2(failure.contains(QStringLiteral("Invoice1.DB")) && failure.contains(QStringLiteral("занят другой программой")),
                 qPrintable(failure));
        verifyUntouched(before);
        // The refusal must leave nothing that hinders the next try, once the other program has let
        // go.
        QCOMPARE(importFolder(), QString());
    }

    void readOnlyFolderIsNamed()
    {
        writeWarehouse();
        const Snapshot before = snapshot();
        QString failure;
        {
            // The guard covers the import alone; its block ends before the folders are compared.
            const ReadOnlyFile readOnly(folder->path() + QStringLiteral("/Data"));
            // A superuser, for instance, can write regardless of the permissions, and then there
            // is nothing to test.
            if (!readOnly.isReadOnly())
                QSKIP("this file system cannot make a folder read-only for this user");
            failure = importFolder();
        }
        QVERIFY2(failure.contains(data(QStringLiteral("ZarvoBase.DB"))) && failure.contains(QStringLiteral("только для чтения")),
                 qPrintable(failure));
        verifyUntouched(before);
    }

    void diskThatFillsUpIsNamed()
    {
        // The program may write files of 12 KiB at most: past that a write fails as on a full disk.
        writeWarehouse();
        const Snapshot before = snapshot();
        QProcess process;
        // Runs in the child between fork and exec, so the limit binds the program and not the
        // test. Going over it raises SIGXFSZ, which would end the process; with the signal
        // ignored, a setting that survives exec, the write returns an error the program can
        // report.
        process.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit alike, 12 * 1024 = 12288 bytes.
            const rlimit limit{12 * 1024, 12 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        // installProgram runs in the test's own process, so the executable is copied before the
        // limit applies and without it.
        process.start(installProgram(), {QStringLiteral("--import"), folder->path() + QStringLiteral("/Data")});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(data(QStringLiteral("ZarvoBase.DB"))) && err.contains(QStringLiteral("ошибка записи на диск")),
                 qPrintable(err));
        verifyUntouched(before);
    }

    void commandLineShowsProgressAndSummary()
    {
        writeWarehouse();
        const Finished first = runImport();
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        // The six files are counted in the order they are converted: the stock comes first and the
        // empty backup copy last, with 0 records.
        for (const QString &part :
             {QStringLiteral("[1/6] ") + data(QStringLiteral("ZarvoBase.DB")) + QStringLiteral(": записей 3"),
              QStringLiteral("[6/6] ") + recoil(QStringLiteral("21.12.2026.DB")) + QStringLiteral(": записей 0"),
              QStringLiteral("преобразовано и проверено: 3"), QStringLiteral("Готово: преобразовано файлов 6, записей 9."),
              QStringLiteral("Копии прежних таблиц: ") + folder->path() + QStringLiteral("/Data.paradox-"),
              QStringLiteral("Копии прежних таблиц: ") + folder->path() + QStringLiteral("/Recoil.paradox-")})
            QVERIFY2(first.out.contains(part), qPrintable(first.out));
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 3);

        // The tables are converted by now. A second run finds nothing to do, which counts as
        // success and not as an error.
        const Finished again = runImport();
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.contains(QStringLiteral("уже в формате программы")), qPrintable(again.out));

        const Finished nowhere = runImport({QStringLiteral("--import"), folder->path() + QStringLiteral("/absent")});
        // A folder that does not exist ends with 2, apart from the 1 of an import that failed.
        QCOMPARE(nowhere.exitCode, 2);
        QVERIFY2(nowhere.err.contains(QStringLiteral("не найдена")), qPrintable(nowhere.err));
    }

    void commandLineFailureNamesTheFile()
    {
        writeWarehouse();
        // The header claims 5 records where the table holds 2.
        setHeaderRecordCount(data(QStringLiteral("Invoice2.DB")), 5);
        const auto dataBefore = folderContents(folder->path() + QStringLiteral("/Data"));
        const Finished failed = runImport();
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains(QStringLiteral("Ошибка: ")) && failed.err.contains(data(QStringLiteral("Invoice2.DB"))),
                 qPrintable(failed.err));
        QCOMPARE(folderContents(folder->path() + QStringLiteral("/Data")), dataBefore);
    }

    void linesWithoutInvoiceAreConvertedAndCounted()
    {
        // The earlier program deleted an invoice's header and its lines in two steps, and could
        // leave the lines behind: one of a deleted invoice, one that names no invoice at all.
        writeWarehouse();
        write(data(QStringLiteral("Invoice2.DB")), lineFields(),
              {line(1, 1, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2.0, 1500.5),
               line(7, 9, QStringLiteral("А"), QStringLiteral("Б"), 1.0, 3.0), line(8, QVariant(), {}, {}, 1.0, 4.0)});
        const Finished run = runImport();
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Строк накладных без накладной: 2.")), qPrintable(run.out));
        // The reference to invoice 9 is kept as it was and the missing one stays null; neither is
        // corrected or left out.
        QCOMPARE(storedRows(data(QStringLiteral("Invoice2.DB")), QStringLiteral("Invoice2")),
                 (QStringList{"integer 1 | integer 1 | text Обувь | text Сапоги | null  | null  | null  | null  | "
                              "real 2.0 | real 1500.5",
                              "integer 7 | integer 9 | text А | text Б | null  | null  | null  | null  | real 1.0 | real 3.0",
                              "integer 8 | null  | null  | null  | null  | null  | null  | null  | real 1.0 | real 4.0"}));

        // Without such lines the summary says nothing of them.
        writeWarehouse();
        // The tables were written anew in the old format, while the first run's folders of copies
        // still stand beside them. The import has to succeed all the same.
        const Finished clean = runImport();
        QVERIFY2(clean.exitCode == 0, qPrintable(clean.err));
        QVERIFY2(!clean.out.contains(QStringLiteral("без накладной")), qPrintable(clean.out));
    }

    void commandLineConvertsTheInstallationItIsGiven()
    {
        // The program's own folders hold tables of the earlier program too; the installation
        // given has its tables in a folder of another name, the backup copies in Recoil beside it.
        writeWarehouse();
        // A warehouse stays in the program's own folders to show that the path on the command line
        // decides what is converted.
        const Snapshot own = snapshot();
        const QTemporaryDir installation;
        const QString tables = installation.path() + QStringLiteral("/Base");
        const QString backups = installation.path() + QStringLiteral("/Recoil");
        QVERIFY(QDir().mkpath(tables) && QDir().mkpath(backups));
        // The five files hold 2 + 0 + 0 + 1 + 1 = 4 records, unlike the 9 of the program's own
        // warehouse, so the summary tells which one was converted.
        write(tables + QStringLiteral("/ZarvoBase.DB"), stockFields(),
              {stock(1, QStringLiteral("А"), QStringLiteral("Б"), 1.0, 2.0),
               stock(2, QStringLiteral("А"), QStringLiteral("В"), 3.0, 4.0)});
        write(tables + QStringLiteral("/Invoice1.DB"), headerFields(), {});
        write(tables + QStringLiteral("/Invoice2.DB"), lineFields(), {});
        write(tables + QStringLiteral("/Temp.db"), workingFields(),
              {{7, QStringLiteral("Свой"), QStringLiteral("Товар"), QVariant(), QVariant(), QVariant(), QVariant(), 1.0, 5.0}});
        write(backups + QStringLiteral("/19.12.2026.DB"), stockFields(),
              {stock(1, QStringLiteral("А"), QStringLiteral("Б"), 9.0, 2.0)});

        const Finished run = runImport({QStringLiteral("--import"), tables});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Готово: преобразовано файлов 5, записей 4.")), qPrintable(run.out));
        for (const QString &converted : {tables + QStringLiteral("/ZarvoBase.DB"), tables + QStringLiteral("/Invoice1.DB"),
                                         tables + QStringLiteral("/Invoice2.DB"), tables + QStringLiteral("/Temp.db"),
                                         backups + QStringLiteral("/19.12.2026.DB")}) {
            QVERIFY2(!ParadoxTable::isParadoxTable(converted), qPrintable(converted));
            // The line breaks on both sides make this match a whole line of the output, not a path
            // that merely begins the same way.
            QVERIFY2(run.out.contains(QStringLiteral("\n      ") + converted + QLatin1Char('\n')), qPrintable(run.out));
        }
        // Key 7 and its name tell this working table from the program's own, which holds key
        // 100000001.
        QCOMPARE(storedRows(tables + QStringLiteral("/Temp.db"), QStringLiteral("Temp")),
                 QStringList{"integer 7 | text Свой | text Товар | null  | null  | null  | null  | real 1.0 | real 5.0"});
        QCOMPARE(storedRows(backups + QStringLiteral("/19.12.2026.DB"), QStringLiteral("ZarvoBase")).size(), 1);
        QVERIFY2(
            run.out.contains(QStringLiteral("Копии прежних таблиц: ") + installation.path() + QStringLiteral("/Recoil.paradox-")),
            qPrintable(run.out));
        // The program's own working table and backup copies are not touched.
        QCOMPARE(snapshot().data, own.data);
        QCOMPARE(snapshot().recoil, own.recoil);
        QVERIFY(ParadoxTable::isParadoxTable(data(QStringLiteral("Temp.db"))));
    }

    void killedBetweenTablesLeavesTheOriginalsAndASecondTrySucceeds()
    {
        writeWarehouse();
        const Snapshot before = snapshot();
        auto running = startImport(QStringLiteral("between-tables"));
        // Returns after the program has been killed at the hold point, so nothing else is writing
        // when the folders are read.
        killWhenHeld(*running, QStringLiteral("between-tables"));
        // A check that fails inside the helper ends the helper alone. Without this test the lines
        // below would judge folders in an unknown state.
        if (QTest::currentTestFailed())
            return;
        // The first table was written under its temporary name; no original has changed.
        QCOMPARE(leftovers(), QStringList{QStringLiteral("ZarvoBase.DB.import-tmp")});
        auto dataAfter = folderContents(folder->path() + QStringLiteral("/Data"));
        // Takes away the one leftover allowed, so that the rest can be compared with the snapshot
        // as a whole.
        dataAfter.remove(QStringLiteral("ZarvoBase.DB.import-tmp"));
        QCOMPARE(dataAfter, before.data);
        QCOMPARE(folderContents(folder->path() + QStringLiteral("/Recoil")), before.recoil);

        // A new process with no hold point. It has to get past the stale temporary file of the
        // killed run and remove it.
        const Finished second = runImport();
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(folder->scalar(QStringLiteral("Invoice2.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice2")).toInt(), 2);
    }

    void killedWhileReplacingIsCompletedAtTheNextStart_data()
    {
        // Decides which way the interrupted replacement can be completed: forward while every new
        // file is there, back to the originals when one is missing.
        QTest::addColumn<bool>("newFileLost");
        QTest::newRow("finished from the new files") << false;
        QTest::newRow("undone from the copies when a new file is lost") << true;
    }
    void killedWhileReplacingIsCompletedAtTheNextStart()
    {
        QFETCH(bool, newFileLost);
        writeWarehouse();
        const auto dataBefore = folderContents(folder->path() + QStringLiteral("/Data"));
        auto running = startImport(QStringLiteral("while-replacing"));
        killWhenHeld(*running, QStringLiteral("while-replacing"));
        if (QTest::currentTestFailed())
            return;
        // The stock has been replaced and Invoice1 has not, so the program was killed in the
        // middle. Data is then a mixture of both formats that must not stay.
        QVERIFY(!ParadoxTable::isParadoxTable(data(QStringLiteral("ZarvoBase.DB"))));
        QVERIFY(ParadoxTable::isParadoxTable(data(QStringLiteral("Invoice1.DB"))));
        // The prepared replacement of Invoice2 is gone, so going forward is impossible and the
        // stock already replaced has to be taken back.
        if (newFileLost)
            QVERIFY(QFile::remove(data(QStringLiteral("Invoice2.DB.import-tmp"))));

        // Returns true when it found an interrupted replacement and dealt with it. The second call
        // returns false, because the first one left nothing to complete.
        QVERIFY(ParadoxImport::completeInterrupted(folder->places().dataFolder()));
        QCOMPARE(leftovers(), QStringList());
        QVERIFY(!ParadoxImport::completeInterrupted(folder->places().dataFolder()));
        if (newFileLost) {
            // The stock is compared too: although it had been replaced before the kill, it must be
            // the original again, byte for byte.
            QCOMPARE(folderContents(folder->path() + QStringLiteral("/Data")), dataBefore);
            // The next try converts them after all.
            QCOMPARE(importFolder(), QString());
        }
        // Both rows end in the same state, with all tables converted: one by completing the
        // replacement, the other by the import that followed the undoing.
        for (const char *table : {"ZarvoBase", "Invoice1", "Invoice2", "Temp"}) {
            // The working table's name ends in small letters, which matters where file names are
            // case-sensitive.
            const QString file = QString::fromLatin1(table) + (qstrcmp(table, "Temp") == 0 ? ".db" : ".DB");
            QVERIFY2(!ParadoxTable::isParadoxTable(data(file)), table);
        }
        QCOMPARE(folder->scalar(QStringLiteral("Invoice1.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt(), 2);
        // The backup copies belong to the same replacement, so they too must be converted in the
        // end.
        QVERIFY(!ParadoxTable::isParadoxTable(recoil(QStringLiteral("21.12.2026.DB"))));
    }
};

// No test here opens a window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(ParadoxImportTest)
#include "tst_paradoximport.moc"
