/*
 * Checks which invoices and stock records the purge deletes, on table files and on a PostgreSQL
 * server. A test builds its tables with rows dated back from a fixed day, connects the Database
 * under test, runs the purge, and reads what is left. Rows are set up through EngineTables, while
 * the purge works through its own Database, so connect() has to come before purge() and column().
 * Further tests make the deletion fail, change rows while the purge waits for its lock, and check
 * the day stamped on the server.
 */
#include "ChangeWhileWaitedFor.h"
#include "EngineTables.h"
#include "FileSizeLimit.h"
#include "FixedClock.h"
#include "ReadOnlyFile.h"
#include "ServerChangeWhileWaitedFor.h"
#include "backups/RetentionPurge.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Statement.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The purge at shutdown over real tables, table files or a server's, with today 10.03.2004.
class RetentionPurgeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;
    // Made anew by each test and dropped in cleanup(); on the server engine it works through the
    // server above, which must outlive it.
    std::unique_ptr<EngineTables> tables;
    // The connection that the purge uses; it is empty until connect() is called.
    std::unique_ptr<Database> database;
    // Never moved by a test. daysAgo() counts from the same date written out a second time, so the
    // two must be changed together.
    FixedClock clock{QDateTime(QDate(2004, 3, 10), QTime(18, 30))};

    // The tables of the engine of the case, empty.
    void makeTables()
    {
        // Reads the "engine" column of the current data row, so only a test whose _data function
        // adds that column may call this.
        QFETCH(Engine, engine);
        tables = std::make_unique<EngineTables>(engine, server.get());
    }
    void connect()
    {
        database = std::make_unique<Database>();
        tables->connect(*database);
    }
    RetentionPurge::Deleted purge(const RetentionPurge::Settings &settings) const
    {
        return RetentionPurge(*database, clock).run(settings);
    }
    // Gives the text form that the tables store: daysAgo(60) is "2004-01-10", and with a time
    // "2004-01-10 23:59:00". Stock records take the day alone, invoices the day with a time.
    static QString daysAgo(int days, const QString &time = QString())
    {
        const QString day = QDate(2004, 3, 10).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
        return time.isEmpty() ? day : day + QLatin1Char(' ') + time;
    }
    int count(const QString &table) const { return tables->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    QStringList column(const QString &table, const QString &field) const
    {
        // Names of fields and tables cannot be bound as values, so they are put into the text; the
        // callers pass fixed names only. The database does the sorting, so numbers are in number
        // order before they become text.
        Statement select(*database, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(field, table));
        QStringList values;
        // run() already stands on the first row if there is one, so next() is called only after
        // that row is read.
        for (bool row = select.run(); row; row = select.next())
            values << select.value(0).toString();
        return values;
    }
    // Another workstation makes a change while the purge run waits for its lock, and commits it
    // then; true when it was made, waited for and committed.
    bool changedWhileWaitedFor(const QString &tableFile, const QString &statement, const QVariantList &values,
                               const std::function<void()> &purgeRun)
    {
        // A server and a table file lock in different ways, so each has its own helper. Both are
        // set up before the purge starts and asked for the outcome after it has returned.
        if (tables->isServer()) {
            ServerChangeWhileWaitedFor change(tables->connectionString(), statement, values);
            purgeRun();
            return change.finish();
        }
        // The file helper is also given the purge's own Database, and the path of the one table
        // file whose lock is contested.
        ChangeWhileWaitedFor change(tables->folder().dataFile(tableFile), statement, values, *database);
        purgeRun();
        return change.finish();
    }

private slots:
    // One server serves the whole run, while the tables are made for each case.
    void initTestCase() { server = std::make_unique<PostgresServer>(); }
    void cleanup()
    {
        // The connection is closed first, before the tables it is connected to are taken away.
        database.reset();
        tables.reset();
    }

    void invoicesOfTheDayInvoiceAgeBackGoWithTheirLines_data() { EngineTables::addEngineRows(); }
    // Whole days count, not hours. At 18:30 the invoice of 60 days ago at 23:59 is not yet 60
    // times 24 hours old and still goes, while the one of 59 days ago at midnight stays.
    void invoicesOfTheDayInvoiceAgeBackGoWithTheirLines()
    {
        makeTables();
        const int old =
            tables->addHeader(daysAgo(60, QStringLiteral("23:59:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        const int older =
            tables->addHeader(daysAgo(400, QStringLiteral("08:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 20);
        const int kept =
            tables->addHeader(daysAgo(59, QStringLiteral("00:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 30);
        // The kept invoice gets two lines, so the last check also notices if just one of them were
        // lost.
        for (int header : {old, older, kept, kept})
            tables->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        connect();
        // The stock step is switched off, so the result comes from the invoice step alone.
        QCOMPARE(purge({.stockOn = false}).invoices, 2);
        QCOMPARE(column(QStringLiteral("Invoice1"), QStringLiteral("Code")), QStringList{QString::number(kept)});
        QCOMPARE(column(QStringLiteral("Invoice2"), QStringLiteral("Sootv")), QStringList(2, QString::number(kept)));
    }

    void soldOutStockOlderThanTheStockAgeGoes_data() { EngineTables::addEngineRows(); }
    // For stock the limit itself is still kept: a record of 61 days goes and one of 60 stays,
    // whereas an invoice of 60 days goes. Goods on hand stay at whatever age, and so do sold-out
    // records with an empty date or none.
    void soldOutStockOlderThanTheStockAgeGoes()
    {
        makeTables();
        const int old = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("61 день"), 0, 10, daysAgo(61));
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("60 дней"), 0, 10, daysAgo(60));
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("есть на складе"), 1, 10, daysAgo(400));
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("без даты"), 0, 10, QString());
        const int noDate = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("пустая дата"), 0, 10);
        // The date is set to NULL afterwards by its ID, which makes this case differ from the
        // empty text above.
        tables->exec(QStringLiteral("UPDATE ZarvoBase SET Data=NULL WHERE ID=?"), {noDate});
        connect();
        QCOMPARE(purge({.invoicesOn = false}).stockRecords, 1);
        // Five records were added and one went; the next check makes sure that it was the right
        // one.
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 4);
        QVERIFY(!column(QStringLiteral("ZarvoBase"), QStringLiteral("ID")).contains(QString::number(old)));
    }

    void theDayCountsAreTheSettings_data() { EngineTables::addEngineRows(); }
    void theDayCountsAreTheSettings()
    {
        makeTables();
        tables->addHeader(daysAgo(5, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(6));
        connect();
        // With the default ages both rows are too young. The stock record has to survive this run
        // too, or the second run could not count it.
        QCOMPARE(purge({}).invoices, 0);
        // Five days suffice for the invoice of five days ago, but the stock record must be older
        // than that, so it is dated six days back.
        const RetentionPurge::Deleted deleted = purge({.invoiceAge = 5, .stockAge = 5});
        QCOMPARE(deleted.invoices, 1);
        QCOMPARE(deleted.stockRecords, 1);
    }

    void bothPurgesOffDeleteNothing_data() { EngineTables::addEngineRows(); }
    void bothPurgesOffDeleteNothing()
    {
        makeTables();
        // Both rows are far past the default ages, so nothing but the switches can keep them.
        tables->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(400));
        connect();
        const RetentionPurge::Deleted deleted = purge({.invoicesOn = false, .stockOn = false});
        QCOMPARE(deleted.invoices + deleted.stockRecords, 0);
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 1);
    }

    void aStepThatSelectsNothingWritesNothing()
    {
        // Only for table files, as the test rests on taking away the right to write to them.
        tables = std::make_unique<EngineTables>(Engine::Folder, nullptr);
        // Tables that cannot be written show any deletion or write transaction sent to them.
        tables->addHeader(daysAgo(3, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(3));
        // Locked only after the rows are written, and before connect(), so the purge meets the
        // files already read-only. The objects last to the end of the test.
        const ReadOnlyFile headers(tables->folder().dataFile(QStringLiteral("Invoice1.DB")));
        const ReadOnlyFile stock(tables->folder().dataFile(QStringLiteral("ZarvoBase.DB")));
        if (!headers.isReadOnly() || !stock.isReadOnly())
            QSKIP("this file system cannot make a file read-only");
        connect();
        // Rows of three days ago are too young for both steps. A write sent in spite of that would
        // raise a failure and end the test here.
        const RetentionPurge::Deleted deleted = purge({});
        QCOMPARE(deleted.invoices + deleted.stockRecords, 0);
    }

    void linesStayWhenTheirHeadersCannotGo_data() { EngineTables::addEngineRows(); }
    void linesStayWhenTheirHeadersCannotGo()
    {
        makeTables();
        // The lines cannot be deleted: the headers stay too, so no line outlives its header.
        const int header =
            tables->addHeader(daysAgo(100, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        tables->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        // Declared outside the branch so that the file stays read-only until the test ends; on a
        // server it remains empty.
        std::unique_ptr<ReadOnlyFile> lines;
        if (tables->isServer()) {
            // On a server there is no file to lock, so the deletion of lines is refused by the
            // server itself.
            tables->refuse(QStringLiteral("DELETE"), QStringLiteral("Invoice2"));
        } else {
            lines = std::make_unique<ReadOnlyFile>(tables->folder().dataFile(QStringLiteral("Invoice2.DB")));
            if (!lines->isReadOnly())
                QSKIP("this file system cannot make a file read-only");
        }
        connect();
        QVERIFY_THROWS_EXCEPTION(Failure, purge({}));
        // Both counts are unchanged, whichever of the two deletions was tried first.
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("Invoice2")), 1);
        // A transaction left open after the failure would hold its locks and get in the way of the
        // next step.
        QVERIFY(!database->inTransaction());
    }

    void aRowChangedWhileThePurgeWaitsForTheLockIsJudgedAsItIsThen_data() { EngineTables::addEngineRows(); }
    // Runs the two steps one after the other, each against a change to its own table. In each
    // there is one old row that changes and one that does not, so the purge must judge its rows
    // again once it has the lock, and still delete the other.
    void aRowChangedWhileThePurgeWaitsForTheLockIsJudgedAsItIsThen()
    {
        makeTables();
        // Another workstation restocks a sold-out record and re-dates an old invoice between the
        // purge's selection and its deletion: both stay, as they are no longer old.
        const int restocked = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(400));
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 0, 10, daysAgo(400));
        const int redated =
            tables->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        const int old =
            tables->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 20);
        for (int header : {redated, old})
            tables->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        connect();
        RetentionPurge::Deleted deleted;
        // The restocked record gets five pieces and today's date while the purge waits. Of the two
        // records only the one for "Туфли" may go.
        QVERIFY(changedWhileWaitedFor(QStringLiteral("ZarvoBase.DB"),
                                      QStringLiteral("UPDATE ZarvoBase SET Kol=5, Data=? WHERE ID=?"), {daysAgo(0), restocked},
                                      [&] { deleted = purge({.invoicesOn = false}); }));
        QCOMPARE(deleted.stockRecords, 1);
        QCOMPARE(column(QStringLiteral("ZarvoBase"), QStringLiteral("ID")), QStringList{QString::number(restocked)});
        QCOMPARE(tables->scalar(QStringLiteral("SELECT Kol FROM ZarvoBase")).toDouble(), 5.0);
        // The invoice is moved from 400 days ago to this morning. It keeps its line, while the
        // other old invoice goes together with its own.
        QVERIFY(changedWhileWaitedFor(QStringLiteral("Invoice1.DB"), QStringLiteral("UPDATE Invoice1 SET Chislo=? WHERE Code=?"),
                                      {daysAgo(0, QStringLiteral("09:00:00")), redated},
                                      [&] { deleted = purge({.stockOn = false}); }));
        QCOMPARE(deleted.invoices, 1);
        QCOMPARE(column(QStringLiteral("Invoice1"), QStringLiteral("Code")), QStringList{QString::number(redated)});
        QCOMPARE(column(QStringLiteral("Invoice2"), QStringLiteral("Sootv")), QStringList{QString::number(redated)});
    }

    void aSoldOutRecordWithNoDateStays_data()
    {
        QTest::addColumn<Engine>("engine");
        // Holds a piece of SQL, not a value: two quotes for the empty text, or the word NULL.
        QTest::addColumn<QString>("noDate");
        for (const auto &[engine, name] : {std::pair{Engine::Folder, "folder"}, std::pair{Engine::Server, "server"}}) {
            QTest::addRow("%s, empty text", name) << engine << "''";
            QTest::addRow("%s, no value", name) << engine << "NULL";
        }
    }
    void aSoldOutRecordWithNoDateStays()
    {
        QFETCH(QString, noDate);
        makeTables();
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("61 день"), 0, 10, daysAgo(61));
        const int undated = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("без даты"), 0, 10);
        // Put into the statement as text, since a bound value would store the quotes or the word
        // themselves.
        tables->exec(QStringLiteral("UPDATE ZarvoBase SET Data=%1 WHERE ID=?").arg(noDate), {undated});
        // Turns the stored date back into the same SQL text, so the test proves that an empty text
        // and a NULL were really stored as two different things before it purges.
        QCOMPARE(tables
                     ->scalar(QStringLiteral("SELECT CASE WHEN Data IS NULL THEN 'NULL' ELSE '''' || Data || '''' END "
                                             "FROM ZarvoBase WHERE ID=?"),
                              {undated})
                     .toString(),
                 noDate);
        connect();
        // The record of 61 days ago goes, which shows that the step did run and passed over the
        // undated one.
        QCOMPARE(purge({.invoicesOn = false}).stockRecords, 1);
        QCOMPARE(column(QStringLiteral("ZarvoBase"), QStringLiteral("ID")), QStringList{QString::number(undated)});
    }

    // Runs each step by itself without room to write. The message must say so in Russian, and no
    // row may be lost.
    void aFullDiskIsToldInRussian()
    {
        tables = std::make_unique<EngineTables>(Engine::Folder, nullptr);
        const int header =
            tables->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        tables->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(400));
        connect();
        // One step at a time, because a failure in the first would keep the second from being
        // reached. The same connection serves both rounds, so it must still be usable after a
        // failure.
        for (const RetentionPurge::Settings &settings :
             {RetentionPurge::Settings{.stockOn = false}, RetentionPurge::Settings{.invoicesOn = false}}) {
            QString message;
            {
                // Not even the journal of the deletion can be written.
                const FileSizeLimit diskFull(1);
                // Without a failure the message stays empty and the check after the block reports
                // it.
                try {
                    purge(settings);
                } catch (const Failure &failure) {
                    message = failure.message();
                }
            }
            QVERIFY2(message.contains(QStringLiteral("на диске нет места")), qPrintable(message));
            // Beside the files it names, the message has no word of the engine's own.
            QString words = message;
            // File names stand between these quotes and may hold Latin letters; once they are
            // taken out, a Latin letter left over would come from an engine's message.
            words.remove(QRegularExpression(QStringLiteral("«[^»]*»")));
            QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(message));
        }
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("Invoice2")), 1);
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 1);
        // A failed write must end its transaction too, not only leave the rows in place.
        QVERIFY(!database->inTransaction());
    }

    void manyOldRowsGoAtOnce_data() { EngineTables::addEngineRows(); }
    // Fills the tables with single statements and expects everything old to go in one run, however
    // many rows are selected.
    void manyOldRowsGoAtOnce()
    {
        makeTables();
        tables->exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                           "INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) SELECT ?, 'Склад', 'Магазин', i FROM n"),
            {daysAgo(61, QStringLiteral("10:00:00"))});
        // One line for each number from 1 to 1001, while the new invoices have the codes 1 to
        // 1000. The line with 1001 therefore belongs to no invoice.
        tables->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                                    "INSERT INTO Invoice2 (Sootv, Name, Kol, Price) SELECT i, 'Обувь', 1, 1 FROM n"));
        // Sold out and 61 days old, one day past the default stock age.
        tables->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                                    "INSERT INTO ZarvoBase (Name, Kol, Price, Data) SELECT 'Обувь', 0, 1, ? FROM n"),
                     {daysAgo(61)});
        connect();
        const RetentionPurge::Deleted deleted = purge({});
        QCOMPARE(deleted.invoices, 1000);
        QCOMPARE(deleted.stockRecords, 700);
        QCOMPARE(count(QStringLiteral("Invoice1")), 0);
        // A line of no header of this purge stays.
        QCOMPARE(column(QStringLiteral("Invoice2"), QStringLiteral("Sootv")), QStringList{QStringLiteral("1001")});
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 0);
    }

    // On a server, the step that deletes stock records stamps the day of the stock table's last
    // change, which names the next daily copy; the step of invoices, and a step that deletes
    // nothing, leave it.
    void theStockStepStampsTheDayOfTheLastChange_data()
    {
        QTest::addColumn<bool>("invoicesOn");
        QTest::addColumn<bool>("stockOn");
        QTest::addColumn<bool>("soldOut");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("stock step") << false << true << true << true;
        QTest::newRow("invoice step") << true << false << true << false;
        // Here the goods are on hand, so no stock record goes. The old invoice does go, and even
        // so the stamp must stay.
        QTest::newRow("nothing old") << true << true << false << false;
    }
    // Sets the stamp back, runs the chosen steps, and asks the server whether the stamp now shows
    // its current day.
    void theStockStepStampsTheDayOfTheLastChange()
    {
        QFETCH(bool, invoicesOn);
        QFETCH(bool, stockOn);
        QFETCH(bool, soldOut);
        QFETCH(bool, stamped);
        tables = std::make_unique<EngineTables>(Engine::Server, server.get());
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), soldOut ? 0 : 1, 10, daysAgo(400));
        tables->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        // Done after the rows are added, so that the stamp is three days old when the purge
        // starts, whatever the set-up did to it.
        tables->exec(QStringLiteral("UPDATE ZarvoStockChanged SET Changed = CURRENT_DATE - 3"));
        connect();
        purge({.invoicesOn = invoicesOn, .stockOn = stockOn});
        // The day is the server's own, not that of the fixed clock, so the comparison is left to
        // the server.
        QCOMPARE(tables->scalar(QStringLiteral("SELECT Changed = CURRENT_DATE FROM ZarvoStockChanged")).toBool(), stamped);
        // The stamp is one row that is updated; a purge must not add a second.
        QCOMPARE(tables->scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoStockChanged")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(RetentionPurgeTest)
#include "tst_retentionpurge.moc"
