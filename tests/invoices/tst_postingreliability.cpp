// Posting under a crash and under a second workstation. The test program starts copies of itself
// ("--child ...") that post invoices on a program folder while the test kills them at random
// moments, or while two of them ship the same goods from one database folder.

#include "InvoiceFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const QString receiptSender = QStringLiteral("Поставщик");
const QString shipmentRecipient = QStringLiteral("Магазин");

// Five kinds of goods; receipts bring them in by hand or from the stock list, shipments take them out.
GoodsKey pooledGoods(int index)
{
    return {QStringLiteral("Категория %1").arg(index % 2),
            QStringLiteral("Товар «%1»").arg(index),
            QStringLiteral(""),
            QStringLiteral("A-%1").arg(index),
            QStringLiteral("Фирма 'Ф'"),
            QStringLiteral("Россия")};
}

struct ChildProgram {
    Places places;
    Database database;
    ProgramLists sets{database};
    ScriptedMessageBoxes boxes;
    Clock clock;
    PendingInvoice pending{sets.invoices.pending, sets.stock.list};
    InvoicePosting posting{database, sets.invoices, sets.stock, clock, places.postingIdFile()};

    ChildProgram(const QString &programFolder, const QString &databaseFolder) : places(programFolder)
    {
        places.setDatabaseFolder(databaseFolder);
        database.connect(places);
        sets.openAtStartUp();
    }
    ~ChildProgram() { sets.closeAll(); }

    // The sender (receipt) or recipient (shipment) names the number of lines, so that a check
    // afterwards knows how many lines each stored invoice must have.
    InvoicePosting::Verdict post(InvoiceMode mode)
    {
        const QString lines = QString::number(sets.invoices.pending.isOpen() ? sets.invoices.pending.rowCount() : 0);
        const auto verdict = mode == InvoiceMode::Receipt ? posting.post(receiptSender, lines, mode)
                                                          : posting.post(lines, shipmentRecipient, mode);
        if (verdict.outcome == InvoicePosting::Outcome::Posted)
            posting.refreshAfterPosting();
        return verdict;
    }
};

// Posts receipts and shipments until it is killed.
int postUntilKilled(const QString &folder, quint32 seed)
{
    ChildProgram program(folder, folder + QStringLiteral("/Data"));
    QRandomGenerator random(seed);
    for (;;) {
        const bool receipt = program.sets.stock.list.rowCount() == 0 || random.bounded(2) == 0;
        const InvoiceMode mode = receipt ? InvoiceMode::Receipt : InvoiceMode::Shipment;
        program.pending.clear();
        program.sets.stock.list.refresh();
        const int lines = 1 + int(random.bounded(4));
        for (int i = 0; i < lines; ++i) {
            RecordSet &stock = program.sets.stock.list;
            if (receipt && (stock.rowCount() == 0 || random.bounded(2) == 0)) {
                program.pending.add(mode, InvoiceFixture::typed(pooledGoods(int(random.bounded(5))), 1 + random.bounded(5), 2));
                continue;
            }
            stock.moveTo(int(random.bounded(stock.rowCount())));
            const PanelValues loaded = loadedPanel(stock, mode);
            if (!receipt && loaded.quantityMax < 1)
                continue;
            const double kol = receipt ? 1 + random.bounded(5) : 1 + random.bounded(int(qMin(loaded.quantityMax, 3.0)));
            program.pending.add(mode, withTyped(loaded, kol, loaded.price));
        }
        program.post(mode);
    }
}

// Ships one unit of each of two goods as often as asked, starting at an agreed moment, and prints
// the outcome of every posting.
int shipAgainstAnother(const QString &folder, const QString &databaseFolder, int attempts, qint64 startAt)
{
    ChildProgram program(folder, databaseFolder);
    program.pending.clear();
    for (int row = 0; row < program.sets.stock.list.rowCount(); ++row) {
        program.sets.stock.list.moveTo(row);
        const PanelValues loaded = loadedPanel(program.sets.stock.list, InvoiceMode::Shipment);
        program.pending.add(InvoiceMode::Shipment, withTyped(loaded, 1, loaded.price));
    }
    QThread::msleep(ulong(qMax<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    for (int i = 0; i < attempts; ++i) {
        const auto verdict = program.post(InvoiceMode::Shipment);
        QString line = verdict.outcome == InvoicePosting::Outcome::Posted ? QStringLiteral("posted")
                                                                          : QStringLiteral("refused ") + verdict.message;
        line.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}

// Receives the same goods, entered by hand, as often as asked, starting at an agreed moment, and
// prints the outcome of every posting.
int receiveAgainstAnother(const QString &folder, const QString &databaseFolder, int attempts, qint64 startAt)
{
    ChildProgram program(folder, databaseFolder);
    program.pending.clear();
    program.pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(pooledGoods(2), 2, 3));
    QThread::msleep(ulong(qMax<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    for (int i = 0; i < attempts; ++i) {
        const auto verdict = program.post(InvoiceMode::Receipt);
        const QString line = verdict.outcome == InvoicePosting::Outcome::Posted ? QStringLiteral("posted")
                                                                                : QStringLiteral("refused ") + verdict.message;
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

} // namespace

class PostingReliabilityTest : public QObject {
    Q_OBJECT

    QProcess *startChild(const QStringList &arguments)
    {
        auto *child = new QProcess(this);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
        if (!child->waitForStarted())
            qFatal("the child program did not start");
        return child;
    }

    // Waits for a child that ended normally and reads the outcome of each of its postings.
    static void finishedOutcomes(QProcess *child, QStringList &outcomes)
    {
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
        outcomes = QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Every header has exactly the lines its name counts, every line has its header, and the stock
    // of every kind of goods is what the stored invoices brought in less what they took out.
    static void verifyConsistent(const TestProgramFolder &folder, int *invoices)
    {
        Database database(QStringLiteral("Check"));
        database.connect(folder.places());
        auto rows = [&database](const QString &sql) {
            QSqlQuery query = database.prepare(sql);
            Database::exec(query);
            QStringList all;
            while (query.next())
                all << query.value(0).toString();
            return all;
        };
        QCOMPARE(rows(QStringLiteral("SELECT Code FROM Invoice1 h WHERE (SELECT COUNT(*) FROM Invoice2 l WHERE l.Sootv=h.Code) "
                                     "<> CAST(CASE WHEN Sender='Поставщик' THEN Recipien ELSE Sender END AS INTEGER)")),
                 QStringList{});
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM Invoice2 WHERE Sootv NOT IN (SELECT Code FROM Invoice1)")), QStringList{});
        const QString key =
            QStringLiteral("Name || '|' || Grup || '|' || Podgroup || '|' || Artikul || '|' || Firma || '|' || Strana");
        const QStringList mismatched =
            rows(QStringLiteral("SELECT k || ': ' || s || ' <> ' || m FROM ("
                                " SELECT k, SUM(s) AS s, SUM(m) AS m FROM ("
                                "  SELECT %1 AS k, Kol AS s, 0 AS m FROM ZarvoBase"
                                "  UNION ALL SELECT %1, 0, CASE WHEN h.Sender='Поставщик' THEN l.Kol ELSE -l.Kol END"
                                "  FROM Invoice2 l JOIN Invoice1 h ON h.Code=l.Sootv)"
                                " GROUP BY k) WHERE s <> m")
                     .arg(key));
        QCOMPARE(mismatched, QStringList{});
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM ZarvoBase WHERE Kol < 0")), QStringList{});
        *invoices = rows(QStringLiteral("SELECT COUNT(*) FROM Invoice1")).value(0).toInt();
        database.disconnect();
    }

private slots:
    void cleanup()
    {
        // A failed check leaves no child running behind the test.
        for (QProcess *child : findChildren<QProcess *>()) {
            child->kill();
            child->waitForFinished();
            delete child;
        }
    }

    void aKilledPostingLeavesNoTrace()
    {
        TestProgramFolder folder;
        QRandomGenerator random(20040126);
        QElapsedTimer running;
        running.start();
        int kills = 0;
        int invoices = 0;
        // Three seconds of kills, longer on a loaded machine until enough kills and postings are had.
        const auto enough = [&] { return running.elapsed() >= 3000 && kills >= 10 && invoices > kills; };
        while (!enough() && running.elapsed() < 120000) {
            QProcess *child = startChild({QStringLiteral("crash"), folder.path(), QString::number(random.generate())});
            QThread::msleep(40 + random.bounded(200));
            child->kill(); // SIGKILL
            QVERIFY(child->waitForFinished());
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);
            delete child;
            ++kills;
            verifyConsistent(folder, &invoices);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("inconsistent after kill %1").arg(kills)));
        }
        qInfo("%d kills, %d invoices stored", kills, invoices);
        QVERIFY(kills >= 10);
        QVERIFY(invoices > kills); // the children got far enough to post
    }

    void twoWorkstationsShipTheSameGoods()
    {
        TestProgramFolder shared; // its Data holds the database of both; the first works here
        TestProgramFolder second; // the second workstation's own program folder and working table
        const int stock = 20;
        const int attempts = 15;
        const QString databaseFolder = shared.path() + QStringLiteral("/Data");
        {
            // The stock comes in by a receipt of its own, so the invoices account for all of it.
            ChildProgram first(shared.path(), databaseFolder);
            first.pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(pooledGoods(0), stock, 2));
            first.pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(pooledGoods(1), stock, 5));
            QCOMPARE(first.post(InvoiceMode::Receipt).outcome, InvoicePosting::Outcome::Posted);
        }
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1000);
        QProcess *one = startChild({QStringLiteral("race"), shared.path(), databaseFolder, QString::number(attempts), startAt});
        QProcess *two = startChild({QStringLiteral("race"), second.path(), databaseFolder, QString::number(attempts), startAt});
        int posted = 0;
        int refused = 0;
        for (QProcess *child : {one, two}) {
            QStringList outcomes;
            finishedOutcomes(child, outcomes);
            QCOMPARE(outcomes.size(), attempts);
            for (const QString &outcome : outcomes) {
                if (outcome == QLatin1String("posted"))
                    ++posted;
                else {
                    QCOMPARE(outcome, QStringLiteral("refused ") + escaped(InvoiceMessages::postingFailed()));
                    ++refused;
                }
            }
        }
        QCOMPARE(posted, stock);
        QCOMPARE(refused, 2 * attempts - stock);
        int invoices = 0;
        verifyConsistent(shared, &invoices);
        QCOMPARE(invoices, 1 + stock);
        QCOMPARE(shared.scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT SUM(Kol) FROM ZarvoBase")).toDouble(), 0.0);
        QCOMPARE(shared.scalar(QStringLiteral("Invoice2.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice2")).toInt(),
                 2 + 2 * stock);
    }

    void twoWorkstationsReceiveAtTheSameMoment()
    {
        // Both post receipts of the same goods at once, each waiting for the other's transaction
        // with the usual busy timeout: every posting succeeds and the stock is the sum of them.
        TestProgramFolder shared;
        TestProgramFolder second;
        const int attempts = 15;
        const QString databaseFolder = shared.path() + QStringLiteral("/Data");
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1000);
        QProcess *one =
            startChild({QStringLiteral("receive"), shared.path(), databaseFolder, QString::number(attempts), startAt});
        QProcess *two =
            startChild({QStringLiteral("receive"), second.path(), databaseFolder, QString::number(attempts), startAt});
        for (QProcess *child : {one, two}) {
            QStringList outcomes;
            finishedOutcomes(child, outcomes);
            QCOMPARE(outcomes, QStringList(attempts, QStringLiteral("posted")));
        }
        int invoices = 0;
        verifyConsistent(shared, &invoices);
        QCOMPARE(invoices, 2 * attempts);
        // The goods came in by hand on both: one stock record holds all of them.
        QCOMPARE(shared.scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1);
        QCOMPARE(shared.scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT SUM(Kol) FROM ZarvoBase")).toDouble(),
                 2.0 * 2 * attempts);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--child")) {
        try {
            if (arguments.value(2) == QLatin1String("crash"))
                return postUntilKilled(arguments.value(3), arguments.value(4).toUInt());
            if (arguments.value(2) == QLatin1String("receive"))
                return receiveAgainstAnother(arguments.value(3), arguments.value(4), arguments.value(5).toInt(),
                                             arguments.value(6).toLongLong());
            if (arguments.value(2) == QLatin1String("race"))
                return shipAgainstAnother(arguments.value(3), arguments.value(4), arguments.value(5).toInt(),
                                          arguments.value(6).toLongLong());
        } catch (const std::exception &error) {
            std::fprintf(stderr, "child failed: %s\n", error.what());
        }
        return 2;
    }
    PostingReliabilityTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_postingreliability.moc"
