#include "ChangeWhileWaitedFor.h"
#include "FileSizeLimit.h"
#include "FixedClock.h"
#include "ReadOnlyFile.h"
#include "TestProgramFolder.h"
#include "backups/RetentionPurge.h"
#include "storage/Database.h"
#include "storage/Failure.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The purge at shutdown over real table files, with today 10.03.2004.
class RetentionPurgeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Database> database;
    FixedClock clock{QDateTime(QDate(2004, 3, 10), QTime(18, 30))};

    void connect()
    {
        database = std::make_unique<Database>();
        database->connect(folder->places());
    }
    RetentionPurge::Deleted purge(const RetentionPurge::Settings &settings) const
    {
        return RetentionPurge(*database, clock).run(settings);
    }
    static QString daysAgo(int days, const QString &time = QString())
    {
        const QString day = QDate(2004, 3, 10).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
        return time.isEmpty() ? day : day + QLatin1Char(' ') + time;
    }
    int count(const QString &table) const
    {
        return folder->scalar(table + QStringLiteral(".DB"), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    QStringList column(const QString &table, const QString &field) const
    {
        return folder
            ->scalar(table + QStringLiteral(".DB"),
                     QStringLiteral("SELECT group_concat(%1, ',') FROM (SELECT %1 FROM %2 ORDER BY 1)").arg(field, table))
            .toString()
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

private slots:
    void init() { folder = std::make_unique<TestProgramFolder>(); }
    void cleanup()
    {
        database.reset();
        folder.reset();
    }

    void invoicesOfTheDayInvoiceAgeBackGoWithTheirLines()
    {
        const int old =
            folder->addHeader(daysAgo(60, QStringLiteral("23:59:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        const int older =
            folder->addHeader(daysAgo(400, QStringLiteral("08:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 20);
        const int kept =
            folder->addHeader(daysAgo(59, QStringLiteral("00:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 30);
        for (int header : {old, older, kept, kept})
            folder->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        connect();
        QCOMPARE(purge({.stockOn = false}).invoices, 2);
        QCOMPARE(column(QStringLiteral("Invoice1"), QStringLiteral("Code")), QStringList{QString::number(kept)});
        QCOMPARE(column(QStringLiteral("Invoice2"), QStringLiteral("Sootv")), QStringList(2, QString::number(kept)));
    }

    void soldOutStockOlderThanTheStockAgeGoes()
    {
        const int old = folder->addStock(QStringLiteral("Обувь"), QStringLiteral("61 день"), 0, 10, daysAgo(61));
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("60 дней"), 0, 10, daysAgo(60));
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("есть на складе"), 1, 10, daysAgo(400));
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("без даты"), 0, 10, QString());
        const int noDate = folder->addStock(QStringLiteral("Обувь"), QStringLiteral("пустая дата"), 0, 10);
        folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("UPDATE ZarvoBase SET Data=NULL WHERE ID=?"), {noDate});
        connect();
        QCOMPARE(purge({.invoicesOn = false}).stockRecords, 1);
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 4);
        QVERIFY(!column(QStringLiteral("ZarvoBase"), QStringLiteral("ID")).contains(QString::number(old)));
    }

    void theDayCountsAreTheSettings()
    {
        folder->addHeader(daysAgo(5, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(6));
        connect();
        QCOMPARE(purge({}).invoices, 0);
        const RetentionPurge::Deleted deleted = purge({.invoiceAge = 5, .stockAge = 5});
        QCOMPARE(deleted.invoices, 1);
        QCOMPARE(deleted.stockRecords, 1);
    }

    void bothPurgesOffDeleteNothing()
    {
        folder->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(400));
        connect();
        const RetentionPurge::Deleted deleted = purge({.invoicesOn = false, .stockOn = false});
        QCOMPARE(deleted.invoices + deleted.stockRecords, 0);
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 1);
    }

    void aStepThatSelectsNothingWritesNothing()
    {
        // Tables that cannot be written show any deletion or write transaction sent to them.
        folder->addHeader(daysAgo(3, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(3));
        const ReadOnlyFile headers(folder->dataFile(QStringLiteral("Invoice1.DB")));
        const ReadOnlyFile stock(folder->dataFile(QStringLiteral("ZarvoBase.DB")));
        if (!headers.isReadOnly() || !stock.isReadOnly())
            QSKIP("this file system cannot make a file read-only");
        connect();
        const RetentionPurge::Deleted deleted = purge({});
        QCOMPARE(deleted.invoices + deleted.stockRecords, 0);
    }

    void linesStayWhenTheirHeadersCannotGo()
    {
        // The lines cannot be deleted: the headers stay too, so no line outlives its header.
        const int header =
            folder->addHeader(daysAgo(100, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        folder->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        const ReadOnlyFile lines(folder->dataFile(QStringLiteral("Invoice2.DB")));
        if (!lines.isReadOnly())
            QSKIP("this file system cannot make a file read-only");
        connect();
        QVERIFY_THROWS_EXCEPTION(Failure, purge({}));
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("Invoice2")), 1);
        QVERIFY(!database->inTransaction());
    }

    void aRowChangedWhileThePurgeWaitsForTheLockIsJudgedAsItIsThen()
    {
        // Another workstation restocks a sold-out record and re-dates an old invoice while it
        // holds the lock the purge waits for: both stay, as they are no longer old.
        const int restocked = folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(400));
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 0, 10, daysAgo(400));
        const int redated =
            folder->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        const int old =
            folder->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 20);
        for (int header : {redated, old})
            folder->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        connect();
        {
            ChangeWhileWaitedFor restock(folder->dataFile(QStringLiteral("ZarvoBase.DB")),
                                         QStringLiteral("UPDATE ZarvoBase SET Kol=5, Data=? WHERE ID=?"), {daysAgo(0), restocked},
                                         *database);
            QCOMPARE(purge({.invoicesOn = false}).stockRecords, 1);
            QVERIFY(restock.finish());
        }
        QCOMPARE(column(QStringLiteral("ZarvoBase"), QStringLiteral("ID")), QStringList{QString::number(restocked)});
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT Kol FROM ZarvoBase")).toDouble(), 5.0);
        {
            ChangeWhileWaitedFor redate(folder->dataFile(QStringLiteral("Invoice1.DB")),
                                        QStringLiteral("UPDATE Invoice1 SET Chislo=? WHERE Code=?"),
                                        {daysAgo(0, QStringLiteral("09:00:00")), redated}, *database);
            QCOMPARE(purge({.stockOn = false}).invoices, 1);
            QVERIFY(redate.finish());
        }
        QCOMPARE(column(QStringLiteral("Invoice1"), QStringLiteral("Code")), QStringList{QString::number(redated)});
        QCOMPARE(column(QStringLiteral("Invoice2"), QStringLiteral("Sootv")), QStringList{QString::number(redated)});
    }

    void aSoldOutRecordWithNoDateStays_data()
    {
        QTest::addColumn<QString>("noDate");
        QTest::newRow("empty text") << "''";
        QTest::newRow("no value") << "NULL";
    }
    void aSoldOutRecordWithNoDateStays()
    {
        QFETCH(QString, noDate);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("61 день"), 0, 10, daysAgo(61));
        const int undated = folder->addStock(QStringLiteral("Обувь"), QStringLiteral("без даты"), 0, 10);
        folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("UPDATE ZarvoBase SET Data=%1 WHERE ID=?").arg(noDate),
                     {undated});
        QCOMPARE(folder
                     ->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT quote(Data) FROM ZarvoBase WHERE ID=?"),
                              {undated})
                     .toString(),
                 noDate);
        connect();
        QCOMPARE(purge({.invoicesOn = false}).stockRecords, 1);
        QCOMPARE(column(QStringLiteral("ZarvoBase"), QStringLiteral("ID")), QStringList{QString::number(undated)});
    }

    void aFullDiskIsToldInRussian()
    {
        const int header =
            folder->addHeader(daysAgo(400, QStringLiteral("12:00:00")), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        folder->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, daysAgo(400));
        connect();
        for (const RetentionPurge::Settings &settings :
             {RetentionPurge::Settings{.stockOn = false}, RetentionPurge::Settings{.invoicesOn = false}}) {
            QString message;
            {
                // Not even the journal of the deletion can be written.
                const FileSizeLimit diskFull(1);
                try {
                    purge(settings);
                } catch (const Failure &failure) {
                    message = failure.message();
                }
            }
            QVERIFY2(message.contains(QStringLiteral("на диске нет места")), qPrintable(message));
            // Beside the files it names, the message has no word of the engine's own.
            QString words = message;
            words.remove(QRegularExpression(QStringLiteral("«[^»]*»")));
            QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(message));
        }
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("Invoice2")), 1);
        QCOMPARE(count(QStringLiteral("ZarvoBase")), 1);
        QVERIFY(!database->inTransaction());
    }

    void manyOldRowsGoAtOnce()
    {
        folder->exec(
            QStringLiteral("Invoice1.DB"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                           "INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) SELECT ?, 'Склад', 'Магазин', i FROM n"),
            {daysAgo(61, QStringLiteral("10:00:00"))});
        folder->exec(QStringLiteral("Invoice2.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                                    "INSERT INTO Invoice2 (Sootv, Name, Kol, Price) SELECT i, 'Обувь', 1, 1 FROM n"));
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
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
};

QTEST_GUILESS_MAIN(RetentionPurgeTest)
#include "tst_retentionpurge.moc"
