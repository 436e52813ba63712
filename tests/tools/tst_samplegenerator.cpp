/*
 * Runs the sample generator as a separate process on temporary program folders and judges it from
 * outside: exit code, the two output streams and what lies in the table files afterwards.
 * Successful runs go through checkSample(), which opens the folder with the program's own
 * connection and record sets and compares counts, texts, dates and totals. Runs that must be
 * refused take the bytes of the table files before and after and require them to be equal. The
 * tests share no state: every one makes its own TestProgramFolder, so they can run in any order.
 */
#include "ProgramLists.h"
#include "SampleData.h"
#include "TestProgramFolder.h"
#include "storage/Database.h"
#include "storage/Values.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// What one run of the process left behind. A run that could not start or was killed for taking too
// long has both texts empty; one that crashed keeps its output. In both cases exitCode stays -1,
// which differs from the codes 0, 1 and 2 the tests expect.
struct Run {
    int exitCode = -1; // -1 when the generator did not end by itself
    QString out;
    QString err;
};

// Blocks until the process ends, at most 120000 ms, that is two minutes. A program that cannot be
// started also makes waitForFinished() return false, so it takes the same early return as one that
// hangs.
Run generate(const QString &program, const QStringList &arguments = {})
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        // kill() only asks for the end; waiting for it keeps the QProcess from being destroyed
        // while its child still runs.
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode() has no meaning, so the -1 is left in place.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Passes the sizes in the order the command line takes them: folder, stock records, invoice
// headers, invoice lines. SampleSize{30, 8, 20} becomes the arguments "30", "8", "20". Tests that
// need default sizes or malformed counts call the other overload directly.
Run generate(const TestProgramFolder &folder, const SampleSize &size)
{
    return generate(QStringLiteral(ZARVO_GENERATOR), {folder.path(), QString::number(size.stockRecords),
                                                      QString::number(size.headers), QString::number(size.lines)});
}

const QStringList tableFiles = {QStringLiteral("ZarvoBase.DB"), QStringLiteral("Invoice1.DB"), QStringLiteral("Invoice2.DB"),
                                QStringLiteral("Temp.db")};

// The table files as they lie on disk: a refused run must not have touched a byte of them.
QList<QByteArray> tableBytes(const TestProgramFolder &folder)
{
    // The result has one entry for each name in tableFiles, in that order. A file that cannot be
    // opened gives an empty entry, so a table that is missing before a run and still missing after
    // it compares equal; namesAMissingTableFile() depends on that.
    QList<QByteArray> bytes;
    for (const QString &file : tableFiles) {
        QFile table(folder.dataFile(file));
        bytes << (table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray());
    }
    return bytes;
}

const QStringList goodsFields = {QStringLiteral("Name"),    QStringLiteral("Grup"),  QStringLiteral("Podgroup"),
                                 QStringLiteral("Artikul"), QStringLiteral("Firma"), QStringLiteral("Strana")};

// Every text is one a user could have typed: present, at most 255 characters of Windows-1251.
void checkTexts(const RecordSet &set, const QStringList &fields)
{
    // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // caller goes on with its next check.
    for (int row = 0; row < set.rowCount(); ++row) {
        for (const QString &field : fields) {
            const QString text = set.valueAt(row, field).toString();
            QVERIFY2(!text.isEmpty() && text.size() <= Values::maxTextLength && Values::fitsWindows1251(text),
                     qPrintable(QStringLiteral("%1, row %2, %3: «%4»").arg(set.name()).arg(row).arg(field, text)));
        }
    }
}

// Reads the tables as the program does, through its connection and record sets.
void checkSample(const Places &places, const SampleSize &expected)
{
    // Declared first and connected before anything is opened: the record sets below are built on
    // this connection, and being declared later they are destroyed before it.
    Database database;
    database.connect(places);
    ProgramLists sets(database);
    sets.openAtStartUp();
    // A set of its own over the whole Invoice2 table, because sets.invoices.lines shows just the
    // lines of the journal's current invoice.
    RecordSet lines(database, QStringLiteral("lines"));
    lines.setStatement(QStringLiteral("select * from Invoice2"));
    lines.open();
    QCOMPARE(sets.stock.list.rowCount(), expected.stockRecords);
    QCOMPARE(sets.invoices.journal.rowCount(), expected.headers);
    QCOMPARE(lines.rowCount(), expected.lines);
    checkTexts(sets.stock.list, goodsFields);
    checkTexts(lines, goodsFields);
    checkTexts(sets.invoices.journal, {QStringLiteral("Sender"), QStringLiteral("Recipien")});

    // At closing the program purges invoices and sold-out goods older than their ages, 60 days
    // unless set otherwise: the sample must outlive the first close.
    const QDate today = QDate::currentDate();
    for (int row = 0; row < sets.stock.list.rowCount(); ++row) {
        const QDate data = Values::dateFromStored(sets.stock.list.valueAt(row, QStringLiteral("Data")));
        QVERIFY2(data.isValid() && data <= today, qPrintable(QString::number(row)));
        // The age limit concerns sold-out goods alone. A record with Kol 3 may be 200 days old,
        // while one with Kol 0 passes at 60 days and fails at 61.
        if (Values::number(sets.stock.list.valueAt(row, QStringLiteral("Kol"))) == 0)
            QVERIFY2(data >= today.addDays(-60), qPrintable(data.toString()));
    }

    // Through the journal: each invoice shows its lines, its stored total is theirs, and every
    // line is shown under an invoice.
    int linesShown = 0;
    for (int row = 0; row < sets.invoices.journal.rowCount(); ++row) {
        // Moving the journal is what brings the matching lines into sets.invoices.lines, so it has
        // to come before the checks on them. The totals are compared with a tolerance of 1e-4,
        // since sums of doubles need not match to the last bit.
        QVERIFY(sets.invoices.journal.moveTo(row));
        QVERIFY(sets.invoices.lines.isOpen());
        QVERIFY2(!sets.invoices.lines.isEmpty(), qPrintable(sets.invoices.journal.text(QStringLiteral("Code"))));
        linesShown += sets.invoices.lines.rowCount();
        QVERIFY2(qAbs(sets.invoices.journal.value(QStringLiteral("Summa")).toDouble()
                      - sets.invoices.lines.sum(QStringLiteral("Summa")))
                     < 1e-4,
                 qPrintable(sets.invoices.journal.text(QStringLiteral("Code"))));
        QVERIFY(sets.invoices.journal.text(QStringLiteral("Sender")) != sets.invoices.journal.text(QStringLiteral("Recipien")));
        const QDateTime chislo = Values::dateTimeFromStored(sets.invoices.journal.value(QStringLiteral("Chislo")));
        // An invoice must be between 1 and 59 days old, which keeps it one day inside the 60-day
        // purge.
        QVERIFY2(chislo.isValid() && chislo.date() < today && chislo.date() >= today.addDays(-59),
                 qPrintable(sets.invoices.journal.text(QStringLiteral("Chislo"))));
    }
    // Catches lines that belong to no invoice. With 20 lines of which one points to a missing
    // header, lines.rowCount() above is still 20, but only 19 are counted here.
    QCOMPARE(linesShown, expected.lines);
}

// Every row of the three tables of the sample, column by column.
QStringList rowsOf(const Places &places)
{
    Database database;
    database.connect(places);
    QStringList rows;
    for (const QString &table : {QStringLiteral("ZarvoBase"), QStringLiteral("Invoice1"), QStringLiteral("Invoice2")}) {
        // Sorting by the first column makes the result independent of the order in which the rows
        // happen to be stored, so two folders can be compared as plain lists.
        QSqlQuery query = database.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        Database::exec(query);
        while (query.next()) {
            QStringList values;
            for (int column = 0; column < query.record().count(); ++column)
                values << query.value(column).toString();
            rows << values.join(QLatin1Char('|'));
        }
        // next() returns false at the end of the rows and on a read error alike, so the query is
        // checked once the loop is over.
        Database::checkRowsRead(query);
    }
    return rows;
}

} // namespace

class SampleGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    // The generator is copied into the folder and started without arguments, so it has to find the
    // tables from its own location and use its default sizes, which must equal SampleSize{}.
    void fillsTheFolderItLiesIn()
    {
        TestProgramFolder folder;
        const QString program = folder.path() + QStringLiteral("/zarvo_generate");
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_GENERATOR), program));
        // The copy needs the owner's execute permission, or the process could not be started.
        QVERIFY(QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const Run run = generate(program);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.err.isEmpty());
        QVERIFY2(run.out.contains(folder.places().dataFolder()), qPrintable(run.out));
        checkSample(folder.places(), SampleSize{});
    }

    void fillsTheNamedFolder_data()
    {
        QTest::addColumn<int>("stockRecords");
        QTest::addColumn<int>("headers");
        QTest::addColumn<int>("lines");
        QTest::newRow("a few of each") << 30 << 8 << 20;
        QTest::newRow("goods alone") << 12 << 0 << 0;
        // Four lines for four invoices is the fewest possible, as an invoice without lines is
        // refused; "goods alone" has no lines because lines without invoices are refused too.
        QTest::newRow("one line in each invoice") << 5 << 4 << 4;
        QTest::newRow("more invoices than goods") << 3 << 10 << 45;
        QTest::newRow("nothing") << 0 << 0 << 0;
    }
    void fillsTheNamedFolder()
    {
        QFETCH(int, stockRecords);
        QFETCH(int, headers);
        QFETCH(int, lines);
        TestProgramFolder folder;
        const SampleSize size{stockRecords, headers, lines};
        const Run run = generate(folder, size);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        checkSample(folder.places(), size);
    }

    // Keys of deleted rows are not handed out again: the sample's keys do not start at 1.
    void fillsTablesEmptiedByDeletingTheirRecords()
    {
        TestProgramFolder folder;
        const SampleSize size{5, 3, 9};
        // One record more than the sample will hold: six records take the keys 1 to 6 and are
        // deleted below. A generator that assumed keys from 1 would then link its lines to the
        // wrong invoices, which checkSample() would notice.
        for (int record = 0; record < size.stockRecords + 1; ++record)
            folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        const int code =
            folder.addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 200);
        folder.addLine(code, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        for (const QString &table : {QStringLiteral("ZarvoBase"), QStringLiteral("Invoice1"), QStringLiteral("Invoice2")})
            folder.exec(table + QStringLiteral(".DB"), QStringLiteral("DELETE FROM ") + table);
        const Run run = generate(folder, size);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The first new stock key is 7, which is 5 + 2; the single deleted invoice had key 1, so
        // the new ones start at 2.
        QCOMPARE(folder.scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT MIN(ID) FROM ZarvoBase")).toInt(),
                 size.stockRecords + 2);
        QCOMPARE(folder.scalar(QStringLiteral("Invoice1.DB"), QStringLiteral("SELECT MIN(Code) FROM Invoice1")).toInt(), 2);
        checkSample(folder.places(), size);
    }

    void secondRunRefusesAndKeepsTheData()
    {
        TestProgramFolder folder;
        const SampleSize size{20, 5, 12};
        QCOMPARE(generate(folder, size).exitCode, 0);
        const QList<QByteArray> before = tableBytes(folder);
        // No sizes are given this time: the records already present are reason enough to refuse,
        // and the default sizes must not be written over the 20, 5 and 12 of the first run.
        const Run again = generate(QStringLiteral(ZARVO_GENERATOR), {folder.path()});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("уже есть записи")), qPrintable(again.err));
        QVERIFY2(again.err.contains(folder.dataFile(QStringLiteral("ZarvoBase.DB"))), qPrintable(again.err));
        QVERIFY(again.out.isEmpty());
        QVERIFY(tableBytes(folder) == before);
        checkSample(folder.places(), size);
    }

    void refusesTablesThatHoldRecords_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("stock record") << QStringLiteral("ZarvoBase.DB");
        QTest::newRow("invoice header") << QStringLiteral("Invoice1.DB");
        QTest::newRow("invoice line") << QStringLiteral("Invoice2.DB");
        QTest::newRow("pending line") << QStringLiteral("Temp.db");
    }
    // Puts one record into one table and expects the message to name that file and none of the
    // other three. A single record in any of the four tables, Temp included, is enough for a
    // refusal.
    void refusesTablesThatHoldRecords()
    {
        QFETCH(QString, file);
        TestProgramFolder folder;
        if (file == QLatin1String("ZarvoBase.DB"))
            folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        else if (file == QLatin1String("Invoice1.DB"))
            folder.addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 0);
        else if (file == QLatin1String("Invoice2.DB"))
            folder.addLine(7, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        else
            folder.exec(file,
                        QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Kol, Price) VALUES (1, 'Обувь', 'Сапоги', 2, 100)"));
        // Taken after the record was added, so the comparison at the end also proves that this
        // record survived.
        const QList<QByteArray> before = tableBytes(folder);
        const Run run = generate(QStringLiteral(ZARVO_GENERATOR), {folder.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("«%1»").arg(folder.dataFile(file))), qPrintable(run.err));
        for (const QString &other : tableFiles) {
            if (other != file)
                QVERIFY2(!run.err.contains(folder.dataFile(other)), qPrintable(run.err));
        }
        QVERIFY(tableBytes(folder) == before);
    }

    // Two kinds of refusal with different exit codes: 2 for arguments that are not usable counts
    // or are too many, 1 for counts that are readable but do not fit together, such as 5 invoices
    // with 4 lines.
    void refusesCountsItCannotUse_data()
    {
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("not a number") << QStringList{QStringLiteral("много")} << 2;
        QTest::newRow("negative") << QStringList{QStringLiteral("-3")} << 2;
        QTest::newRow("too many records") << QStringList{QString::number(SampleSize::maximum + 1)} << 2;
        QTest::newRow("too many arguments") << QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                                           QStringLiteral("1")}
                                            << 2;
        QTest::newRow("lines without invoices")
            << QStringList{QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("5")} << 1;
        QTest::newRow("an invoice without lines")
            << QStringList{QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("4")} << 1;
        QTest::newRow("lines without goods") << QStringList{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("10")} << 1;
    }
    void refusesCountsItCannotUse()
    {
        QFETCH(QStringList, counts);
        QFETCH(int, exitCode);
        TestProgramFolder folder;
        const QList<QByteArray> before = tableBytes(folder);
        const Run run = generate(QStringLiteral(ZARVO_GENERATOR), QStringList{folder.path()} + counts);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(run.out.isEmpty());
        QVERIFY(tableBytes(folder) == before);
    }

    void namesAMissingTableFile()
    {
        TestProgramFolder folder;
        QVERIFY(QFile::remove(folder.dataFile(QStringLiteral("Invoice2.DB"))));
        const QList<QByteArray> before = tableBytes(folder);
        const Run run = generate(QStringLiteral(ZARVO_GENERATOR), {folder.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.contains(QStringLiteral("Не найден файл таблицы «%1»").arg(folder.dataFile(QStringLiteral("Invoice2.DB")))),
            qPrintable(run.err));
        QVERIFY(tableBytes(folder) == before);
    }

    void sameRowsEveryRun()
    {
        TestProgramFolder first;
        TestProgramFolder second;
        const SampleSize size{50, 12, 40};
        QCOMPARE(generate(first, size).exitCode, 0);
        QCOMPARE(generate(second, size).exitCode, 0);
        const QStringList rows = rowsOf(first.places());
        // 50 stock records, 12 headers and 40 lines make 102 rows. Without this check two empty
        // results would pass as equal.
        QCOMPARE(rows.size(), 102);
        QCOMPARE(rowsOf(second.places()), rows);
    }
};

// The tests need no widgets, so the guiless main creates a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(SampleGeneratorTest)
#include "tst_samplegenerator.moc"
