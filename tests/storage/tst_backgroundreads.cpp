// Lists read on a background connection: what they show once the reads are in is what a list
// read here shows, a handler asking at once gets its answer at once, a newer read supersedes an
// older one (stopping it while it runs), and a refresh after another connection's write shows it.

#include "EngineTables.h"
#include "PostgresServer.h"
#include "storage/BackgroundReads.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

class BackgroundReadsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;

    std::unique_ptr<EngineTables> tablesOn(Engine engine)
    {
        if (engine == Engine::Server && !server)
            server = std::make_unique<PostgresServer>();
        return std::make_unique<EngineTables>(engine, server.get());
    }
    // Stock records 1..count, more than a page holds when count is large: Grup "товар N", Kol N, Price 2.
    static void addStock(const EngineTables &tables, int count)
    {
        QString values;
        for (int i = 1; i <= count; ++i) {
            if (!values.isEmpty())
                values += QLatin1Char(',');
            values += QStringLiteral("('к', 'товар %1', %1, 2)").arg(i);
        }
        tables.exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES ") + values);
    }
    static void setUp(RecordSet &set)
    {
        set.setKeyField(QStringLiteral("ID"));
        set.setStatement(QStringLiteral("select * from ZarvoBase"));
        set.setCalculatedSumma(true);
        set.setFigures({QStringLiteral("Summa"), QStringLiteral("Kol")});
    }

    // The stock table on the engine with that many records, and a progressive stock list over it.
    struct ProgressiveList {
        std::unique_ptr<EngineTables> tables;
        Database database;
        std::unique_ptr<BackgroundReads> reads;
        RecordSet shown{database, QStringLiteral("Query1")};

        ProgressiveList(std::unique_ptr<EngineTables> madeTables, int records) : tables(std::move(madeTables))
        {
            addStock(*tables, records);
            tables->connect(database);
            reads = std::make_unique<BackgroundReads>(database);
            setUp(shown);
            shown.setBackgroundReads(reads.get());
        }
    };

private slots:
    void listsAsAListReadHereShowsThem_data() { EngineTables::addEngineRows(); }
    void listsAsAListReadHereShowsThem()
    {
        QFETCH(Engine, engine);
        ProgressiveList list(tablesOn(engine), 1300);
        BackgroundReads &reads = *list.reads;
        RecordSet &shown = list.shown;
        shown.setSort(QStringLiteral("Grup"), Qt::DescendingOrder);
        QSignalSpy firstPage(&shown, &RecordSet::firstPageRead);
        QSignalSpy counted(&shown, &RecordSet::rowCountRead);
        QSignalSpy figures(&shown, &RecordSet::figuresRead);

        shown.open();
        // Nothing is shown before the background has answered, and nothing waits for it.
        QCOMPARE(shown.shownRowCount(), 0);
        QVERIFY(!shown.figure(QStringLiteral("Summa")));
        QVERIFY(shown.isBusy());
        reads.waitForIdle();
        QCOMPARE(firstPage.size(), 1);
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted.first().first().toInt(), 1300);
        QCOMPARE(figures.size(), 1);
        QCOMPARE(*shown.figure(QStringLiteral("Summa")), 1300.0 * 1301);
        QCOMPARE(*shown.figure(QStringLiteral("Kol")), 1300.0 * 1301 / 2);
        QCOMPARE(shown.shownRowCount(), 1300);
        QVERIFY(!shown.isBusy());

        // Rows of later pages come when a view asks for them, as one query over every row gives
        // them: a sorted list by the keys of its rows, read once; else pages past the middle from
        // the end, ties of the sort broken by the key the other way round. Name is the same in
        // every row: the key alone orders the rows.
        for (const QString &sortField : {QStringLiteral("Grup"), QStringLiteral("Name"), QString()}) {
            if (sortField.isEmpty())
                shown.clearSort();
            else
                shown.setSort(sortField, sortField == QLatin1String("Grup") ? Qt::DescendingOrder : Qt::AscendingOrder);
            shown.refresh();
            reads.waitForIdle();
            QSqlQuery all = shown.rowsQuery(shown.fieldNames());
            Database::exec(all);
            QVector<QVariantList> expected;
            while (all.next()) {
                QVariantList row;
                for (int column = 0; column < shown.fieldNames().size(); ++column)
                    row << all.value(column);
                expected << row;
            }
            all.finish();
            QCOMPARE(expected.size(), 1300);
            for (const int row : {0, 255, 256, 649, 650, 1023, 1024, 1299}) {
                bool pending = false;
                shown.cachedValueAt(row, 0, &pending);
                if (pending) {
                    QVERIFY(shown.isBusy());
                    reads.waitForIdle();
                }
                for (int column = 0; column < shown.fieldNames().size(); ++column)
                    QCOMPARE(shown.cachedValueAt(row, column, &pending), expected.at(row).at(column));
                QVERIFY(!pending);
            }
        }

        // Another workstation deletes a row of a page not read yet: read by the keys of the
        // sorted list, the row leaves its place empty and the rows around it keep theirs, as the
        // rows were counted; a refresh shows the rows as they are now.
        shown.setSort(QStringLiteral("Grup"), Qt::AscendingOrder);
        shown.refresh();
        reads.waitForIdle();
        const int grup = shown.fieldIndex(QStringLiteral("Grup"));
        const QVariant before = shown.valueAt(700, grup);
        const QVariant gone = shown.valueAt(701, grup);
        const QVariant after = shown.valueAt(702, grup);
        shown.refresh();
        reads.waitForIdle();
        list.tables->exec(QStringLiteral("DELETE FROM ZarvoBase WHERE Grup = ?"), {gone});
        bool pending = false;
        shown.cachedValueAt(701, grup, &pending);
        QVERIFY(pending);
        reads.waitForIdle();
        QCOMPARE(shown.cachedValueAt(700, grup), before);
        QCOMPARE(shown.cachedValueAt(701, grup), QVariant());
        QCOMPARE(shown.cachedValueAt(702, grup), after);
        shown.refresh();
        reads.waitForIdle();
        QCOMPARE(shown.shownRowCount(), 1299);
        shown.cachedValueAt(701, grup);
        reads.waitForIdle();
        QCOMPARE(shown.cachedValueAt(701, grup), after);
    }

    void aHandlerAsksAndIsAnsweredAtOnce_data() { EngineTables::addEngineRows(); }
    void aHandlerAsksAndIsAnsweredAtOnce()
    {
        QFETCH(Engine, engine);
        ProgressiveList list(tablesOn(engine), 600);
        BackgroundReads &reads = *list.reads;
        RecordSet &shown = list.shown;

        shown.open();
        QCOMPARE(shown.rowCount(), 600);
        QCOMPARE(shown.text(QStringLiteral("Grup")), QStringLiteral("товар 1"));
        QVERIFY(shown.moveTo(599));
        QCOMPARE(shown.text(QStringLiteral("Grup")), QStringLiteral("товар 600"));
        QCOMPARE(shown.sum(QStringLiteral("Kol")), 600.0 * 601 / 2);
        // The reads it took over answer no more.
        QSignalSpy counted(&shown, &RecordSet::rowCountRead);
        reads.waitForIdle();
        QCOMPARE(counted.size(), 0);

        // The last row asked for before the rows are counted is gone to when they are.
        QSignalSpy moved(&shown, &RecordSet::currentRowChanged);
        shown.refresh();
        QVERIFY(shown.last());
        reads.waitForIdle();
        QCOMPARE(moved.last().first().toInt(), 599);
        QCOMPARE(shown.text(QStringLiteral("Grup")), QStringLiteral("товар 600"));
    }

    void aNewerReadSupersedesOneThatRuns_data() { EngineTables::addEngineRows(); }
    void aNewerReadSupersedesOneThatRuns()
    {
        QFETCH(Engine, engine);
        const auto tables = tablesOn(engine);
        addStock(*tables, 3);
        Database database;
        tables->connect(database);
        BackgroundReads reads(database);
        // A read that would run for hours: only being stopped lets the next one answer.
        const QString endless = engine == Engine::Server
                                    ? QStringLiteral("SELECT COUNT(*) FROM generate_series(1, 100000000000) AS i")
                                    : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                     "WHERE i < 100000000000) SELECT COUNT(*) FROM n");
        int slowAnswers = 0;
        QVariant fastAnswer;
        reads.submit(this, 1, endless, {}, [&](const BackgroundReads::Result &) { ++slowAnswers; });
        // Let it start running.
        QTest::qWait(200);
        reads.submit(this, 1, QStringLiteral("SELECT COUNT(*) FROM ZarvoBase"), {}, [&](const BackgroundReads::Result &result) {
            QVERIFY(!result.failure);
            fastAnswer = result.rows.value(0).value(0);
        });
        QTRY_VERIFY_WITH_TIMEOUT(fastAnswer.isValid(), 20000);
        QCOMPARE(fastAnswer.toInt(), 3);
        QCOMPARE(slowAnswers, 0);

        // While a read runs, rows a view waits for are asked for after a count: they come first.
        QStringList order;
        reads.submit(this, 4, endless, {}, [&](const auto &) { order << QStringLiteral("stopped"); });
        QTest::qWait(100);
        reads.submit(this, 5, QStringLiteral("SELECT COUNT(*) FROM ZarvoBase"), {},
                     [&](const auto &) { order << QStringLiteral("count"); });
        reads.submit(
            this, 6, QStringLiteral("SELECT * FROM ZarvoBase"), {}, [&](const auto &) { order << QStringLiteral("rows"); },
            BackgroundReads::Shape::Rows, BackgroundReads::Urgency::Rows);
        reads.cancel(this, 4);
        reads.waitForIdle();
        QCOMPARE(order, (QStringList{QStringLiteral("rows"), QStringLiteral("count")}));

        // A read of another key waits its turn and is not stopped; one cancelled never answers.
        int answers = 0;
        reads.submit(this, 2, QStringLiteral("SELECT COUNT(*) FROM ZarvoBase"), {}, [&](const auto &) { ++answers; });
        reads.submit(this, 3, endless, {}, [&](const auto &) { ++answers; });
        QTest::qWait(100);
        reads.cancel(this);
        reads.waitForIdle();
        QCOMPARE(answers, 1);
    }

    void aRefreshShowsAnotherConnectionsWrite_data() { EngineTables::addEngineRows(); }
    void aRefreshShowsAnotherConnectionsWrite()
    {
        QFETCH(Engine, engine);
        ProgressiveList list(tablesOn(engine), 300);
        BackgroundReads &reads = *list.reads;
        RecordSet &shown = list.shown;
        shown.setFilter({{QStringLiteral("Kol"), Condition::Op::Greater, 100}});
        shown.open();
        reads.waitForIdle();
        QCOMPARE(shown.shownRowCount(), 200);

        list.tables->exec(QStringLiteral("UPDATE ZarvoBase SET Kol = 0 WHERE Kol > 290"));
        list.tables->exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES ('к', 'новый', 1000, 1)"));
        shown.refresh();
        reads.waitForIdle();
        QCOMPARE(shown.shownRowCount(), 191);
        QCOMPARE(*shown.figure(QStringLiteral("Kol")), (101.0 + 290) * 190 / 2 + 1000);
        QCOMPARE(shown.cachedValueAt(190, shown.fieldIndex(QStringLiteral("Grup"))), QVariant(QStringLiteral("новый")));
    }

    void aFailedReadIsReportedOnce_data() { EngineTables::addEngineRows(); }
    void aFailedReadIsReportedOnce()
    {
        QFETCH(Engine, engine);
        ProgressiveList list(tablesOn(engine), 10);
        BackgroundReads &reads = *list.reads;
        RecordSet &shown = list.shown;
        QSignalSpy failed(&shown, &RecordSet::readFailed);
        shown.open();
        reads.waitForIdle();
        // The table is gone when the list is read again: the engine refuses every read of it, in
        // the background.
        list.tables->exec(QStringLiteral("ALTER TABLE ZarvoBase RENAME TO ZarvoGone"));
        shown.refresh();
        reads.waitForIdle();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(shown.shownRowCount(), 0);
        QVERIFY(!shown.isBusy());
    }
};

QTEST_GUILESS_MAIN(BackgroundReadsTest)
#include "tst_backgroundreads.moc"
