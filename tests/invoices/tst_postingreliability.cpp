// Posting under a crash and under other workstations. The test program starts copies of itself
// ("--child ...") that post invoices on a program folder while the test kills them at random
// moments, or while two of them ship the same goods from one database folder; and the same on a
// server: four ship the same goods at once, and one is killed 200 times as it posts.

#include "InvoiceFixture.h"
#include "invoices/InterruptedPosting.h"
#include "storage/ServerConnection.h"
#include "storage/Statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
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

    // tables: the database folder, or the connection string of a server; the working table is
    // the program folder's own.
    ChildProgram(const QString &programFolder, const QString &tables) : places(programFolder)
    {
        if (QFileInfo(tables).isDir()) {
            places.setDatabaseFolder(tables);
            database.connect(places);
        } else {
            database.connectToServer(ServerConnection::parse(tables), places.workingTablePath());
            // As the main window starts: a posting whose end the last run did not see is settled.
            settled = InterruptedPosting(database, sets.invoices.pending, places.postingIdFile()).settle();
        }
        sets.openAtStartUp();
    }
    ~ChildProgram() { sets.closeAll(); }

    // A new mode begins, as the panel begins it: the working table emptied, a posting id left for
    // its lines gone with them.
    void beginMode()
    {
        pending.clear();
        posting.discardInterrupted();
    }

    InterruptedPosting::Settled settled = InterruptedPosting::Settled::Nothing;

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
int postUntilKilled(const QString &folder, const QString &tables, quint32 seed)
{
    ChildProgram program(folder, tables);
    QRandomGenerator random(seed);
    for (;;) {
        const bool receipt = program.sets.stock.list.rowCount() == 0 || random.bounded(2) == 0;
        const InvoiceMode mode = receipt ? InvoiceMode::Receipt : InvoiceMode::Shipment;
        program.beginMode();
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
// the outcome of every posting. The lines are added once, as loaded at the start; on a server,
// where a posted invoice's lines leave the working table, they are added again as they were.
int shipAgainstAnother(const QString &folder, const QString &tables, int attempts, qint64 startAt)
{
    ChildProgram program(folder, tables);
    program.beginMode();
    RecordSet &stock = program.sets.stock.list;
    QVector<PanelValues> lines;
    for (int row = 0; row < stock.rowCount(); ++row) {
        stock.moveTo(row);
        const PanelValues loaded = loadedPanel(stock, InvoiceMode::Shipment);
        lines << withTyped(loaded, 1, loaded.price);
    }
    const auto addLines = [&] {
        for (int row = 0; row < lines.size(); ++row) {
            stock.moveTo(row);
            program.pending.add(InvoiceMode::Shipment, lines.at(row));
        }
    };
    addLines();
    QThread::msleep(ulong(qMax<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    for (int i = 0; i < attempts; ++i) {
        if (!program.pending.hasLines())
            addLines();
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
int receiveAgainstAnother(const QString &folder, const QString &tables, int attempts, qint64 startAt)
{
    ChildProgram program(folder, tables);
    program.beginMode();
    const auto addLine = [&] { program.pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(pooledGoods(2), 2, 3)); };
    addLine();
    QThread::msleep(ulong(qMax<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    for (int i = 0; i < attempts; ++i) {
        if (!program.pending.hasLines()) // a server's posted lines left the working table
            addLine();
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

void printLine(const QString &line)
{
    std::printf("%s\n", escaped(line).toUtf8().constData());
    std::fflush(stdout);
}

// On a server: ships one to three units of one to three of the shared goods, again and again for
// the time given from an agreed moment, and prints the outcome of every posting with the smallest
// stock quantity the server holds right after it. The goods are loaded into the panel again only
// now and then, as a user's are: what it shows may have been shipped meanwhile by the others.
int shipOnServer(const QString &folder, const QString &connection, int seconds, qint64 startAt, quint32 seed)
{
    ChildProgram program(folder, connection);
    QRandomGenerator random(seed);
    QThread::msleep(ulong(qMax<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    QElapsedTimer running;
    running.start();
    // The panel as each kind of goods was loaded into it, the stock quantity its limit.
    QVector<PanelValues> loaded;
    while (running.elapsed() < seconds * 1000) {
        program.beginMode();
        RecordSet &stock = program.sets.stock.list;
        if (loaded.isEmpty() || random.bounded(100) == 0) {
            stock.refresh();
            loaded.clear();
            for (int row = 0; row < stock.rowCount(); ++row) {
                stock.moveTo(row);
                loaded << loadedPanel(stock, InvoiceMode::Shipment);
            }
        }
        const int lines = 1 + int(random.bounded(3));
        for (int i = 0; i < lines && !loaded.isEmpty(); ++i) {
            // The user clicks the goods' row in the stock list and adds them as the panel shows them.
            const int row = int(random.bounded(loaded.size()));
            const PanelValues &goods = loaded.at(row);
            stock.moveTo(row);
            if (goods.quantityMax >= 1)
                program.pending.add(InvoiceMode::Shipment, withTyped(goods, 1 + random.bounded(3), goods.price));
        }
        const auto verdict = program.post(InvoiceMode::Shipment);
        if (verdict.outcome == InvoicePosting::Outcome::Empty) {
            QThread::msleep(5); // nothing left to ship for now
            continue;
        }
        Statement least(program.database, QStringLiteral("SELECT MIN(Kol) FROM ZarvoBase"));
        least.run();
        const QString smallest = least.value(0).toString();
        least.finish();
        printLine((verdict.outcome == InvoicePosting::Outcome::Posted ? QStringLiteral("posted")
                                                                      : QStringLiteral("refused ") + verdict.message)
                  + QLatin1Char('\t') + smallest);
    }
    return 0;
}

// A batch of goods entered by hand, written into the working table at once: its marker, in every
// line's article, names the batch and its number of lines.
void addBatch(ChildProgram &program, QRandomGenerator &random)
{
    const int lines = 1 + int(random.bounded(3));
    const QString marker = QStringLiteral("%1/%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)).arg(lines);
    Database &workingTable = program.database.workingTable();
    WriteTransaction transaction(workingTable);
    Statement insert(workingTable,
                     QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                    "VALUES (:TID, 'Партия', :TGrup, '', :TArtikul, '', '', :TKol, 2.5)"));
    for (int line = 0; line < lines; ++line)
        insert.bind(QStringLiteral("TID"), PendingInvoice::firstHandEnteredId + line)
            .bind(QStringLiteral("TGrup"), QStringLiteral("Товар %1").arg(line))
            .bind(QStringLiteral("TArtikul"), marker)
            .bind(QStringLiteral("TKol"), 1 + int(random.bounded(5)))
            .run();
    transaction.commit();
}

// On a server, until it is killed: settles what the last run left, as start-up does (and says what
// it found), then posts
// the lines the working table holds, or a new batch when it holds none, again and again.
int postOnServerUntilKilled(const QString &folder, const QString &connection, quint32 seed)
{
    ChildProgram program(folder, connection);
    QRandomGenerator random(seed);
    const InterruptedPosting::Settled settled = program.settled;
    printLine(settled == InterruptedPosting::Settled::Posted      ? QStringLiteral("settled posted")
              : settled == InterruptedPosting::Settled::NotPosted ? QStringLiteral("settled not posted")
                                                                  : QStringLiteral("settled nothing"));
    for (;;) {
        program.pending.reopen();
        if (!program.pending.hasLines()) {
            addBatch(program, random);
            program.pending.reopen();
        }
        program.posting.post(receiptSender, QStringLiteral("Склад"), InvoiceMode::Receipt);
    }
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
    static void verifyConsistent(const EngineTables &tables, int *invoices)
    {
        Database database(QStringLiteral("Check"));
        tables.connect(database);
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
                                "  FROM Invoice2 l JOIN Invoice1 h ON h.Code=l.Sootv) AS moves"
                                " GROUP BY k) AS sums WHERE s <> m")
                     .arg(key));
        QCOMPARE(mismatched, QStringList{});
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM ZarvoBase WHERE Kol < 0")), QStringList{});
        *invoices = rows(QStringLiteral("SELECT COUNT(*) FROM Invoice1")).value(0).toInt();
        database.disconnect();
    }

    std::unique_ptr<PostgresServer> server;

    // Where the children find the tables: the folder's Data, or the server.
    static QString tablesOf(const EngineTables &tables)
    {
        return tables.isServer() ? tables.connectionString() : tables.folder().path() + QStringLiteral("/Data");
    }

    // The rows of a selection on the server, each as its values joined by "|".
    static QStringList serverRows(const EngineTables &tables, const QString &sql)
    {
        Database database(QStringLiteral("Check"));
        tables.connect(database);
        QSqlQuery query = database.prepare(sql);
        Database::exec(query);
        QStringList all;
        while (query.next()) {
            QStringList row;
            for (int column = 0; column < query.record().count(); ++column)
                row << query.value(column).toString();
            all << row.join(QLatin1Char('|'));
        }
        query.finish();
        return all;
    }

private slots:
    void initTestCase() { server = std::make_unique<PostgresServer>(); }

    void cleanup()
    {
        // A failed check leaves no child running behind the test.
        for (QProcess *child : findChildren<QProcess *>()) {
            child->kill();
            child->waitForFinished();
            delete child;
        }
    }

    void aKilledPostingLeavesNoTrace_data() { EngineTables::addEngineRows(); }
    void aKilledPostingLeavesNoTrace()
    {
        QFETCH(Engine, engine);
        EngineTables tables(engine, server.get());
        QRandomGenerator random(20040126);
        QElapsedTimer running;
        running.start();
        int kills = 0;
        int invoices = 0;
        // Three seconds of kills, longer on a loaded machine until enough kills and postings are had.
        const auto enough = [&] { return running.elapsed() >= 3000 && kills >= 10 && invoices > kills; };
        while (!enough() && running.elapsed() < 120000) {
            QProcess *child = startChild(
                {QStringLiteral("crash"), tables.folder().path(), tablesOf(tables), QString::number(random.generate())});
            QThread::msleep(40 + random.bounded(200));
            child->kill(); // SIGKILL
            QVERIFY(child->waitForFinished());
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);
            delete child;
            ++kills;
            verifyConsistent(tables, &invoices);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("inconsistent after kill %1").arg(kills)));
        }
        qInfo("%d kills, %d invoices stored", kills, invoices);
        QVERIFY(kills >= 10);
        QVERIFY(invoices > kills); // the children got far enough to post
    }

    void twoWorkstationsShipTheSameGoods_data() { EngineTables::addEngineRows(); }
    void twoWorkstationsShipTheSameGoods()
    {
        QFETCH(Engine, engine);
        EngineTables tables(engine, server.get()); // the first workstation works in its folder
        TestProgramFolder second;                  // the second workstation's own program folder and working table
        const int stock = 20;
        const int attempts = 15;
        const QString shared = tables.folder().path();
        const QString databaseFolder = tablesOf(tables);
        {
            // The stock comes in by a receipt of its own, so the invoices account for all of it.
            ChildProgram first(shared, databaseFolder);
            first.pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(pooledGoods(0), stock, 2));
            first.pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(pooledGoods(1), stock, 5));
            QCOMPARE(first.post(InvoiceMode::Receipt).outcome, InvoicePosting::Outcome::Posted);
        }
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1000);
        QProcess *one = startChild({QStringLiteral("race"), shared, databaseFolder, QString::number(attempts), startAt});
        QProcess *two = startChild({QStringLiteral("race"), second.path(), databaseFolder, QString::number(attempts), startAt});
        int posted = 0;
        int refused = 0;
        int conflicts = 0; // on a server: refused after the tries a write that met the other's gets
        const QString conflict = QStringLiteral("refused ")
                                 + escaped(InvoiceMessages::postingFailed() + QLatin1Char('\n')
                                           + QStringLiteral("Другая рабочая станция в это же время изменила те же записи "
                                                            "на сервере базы данных «%1:%2».")
                                                 .arg(server->host())
                                                 .arg(server->port()));
        for (QProcess *child : {one, two}) {
            QStringList outcomes;
            finishedOutcomes(child, outcomes);
            QCOMPARE(outcomes.size(), attempts);
            for (const QString &outcome : outcomes) {
                if (outcome == QLatin1String("posted")) {
                    ++posted;
                } else if (tables.isServer() && outcome == conflict) {
                    ++conflicts;
                } else {
                    QCOMPARE(outcome, QStringLiteral("refused ") + escaped(InvoiceMessages::postingFailed()));
                    ++refused;
                }
            }
        }
        // The stock runs out: every unit is shipped once, unless a try was given up on a server.
        QCOMPARE(posted + refused + conflicts, 2 * attempts);
        if (conflicts == 0)
            QCOMPARE(posted, stock);
        QVERIFY(posted <= stock);
        int invoices = 0;
        verifyConsistent(tables, &invoices);
        QCOMPARE(invoices, 1 + posted);
        QCOMPARE(tables.scalar(QStringLiteral("SELECT SUM(Kol) FROM ZarvoBase")).toDouble(), 2.0 * (stock - posted));
        QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice2")).toInt(), 2 + 2 * posted);
    }

    void twoWorkstationsReceiveAtTheSameMoment_data() { EngineTables::addEngineRows(); }
    void twoWorkstationsReceiveAtTheSameMoment()
    {
        // Both post receipts of the same goods at once, each waiting for the other's transaction
        // (the busy timeout of the table files; on a server the lock of new goods): every posting
        // succeeds and the stock is the sum of them.
        QFETCH(Engine, engine);
        EngineTables tables(engine, server.get());
        TestProgramFolder second;
        const int attempts = 15;
        const QString databaseFolder = tablesOf(tables);
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1000);
        QProcess *one =
            startChild({QStringLiteral("receive"), tables.folder().path(), databaseFolder, QString::number(attempts), startAt});
        QProcess *two =
            startChild({QStringLiteral("receive"), second.path(), databaseFolder, QString::number(attempts), startAt});
        for (QProcess *child : {one, two}) {
            QStringList outcomes;
            finishedOutcomes(child, outcomes);
            QCOMPARE(outcomes, QStringList(attempts, QStringLiteral("posted")));
        }
        int invoices = 0;
        verifyConsistent(tables, &invoices);
        QCOMPARE(invoices, 2 * attempts);
        // The goods came in by hand on both: one stock record holds all of them.
        QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1);
        QCOMPARE(tables.scalar(QStringLiteral("SELECT SUM(Kol) FROM ZarvoBase")).toDouble(), 2.0 * 2 * attempts);
    }

    void fourWorkstationsShipTheSameGoodsFromAServer()
    {
        EngineTables tables(Engine::Server, server.get());
        // Two kinds of goods that last the whole time, and one that runs out early on.
        const double initial[] = {100000, 80000, 300};
        for (int goods = 0; goods < 3; ++goods)
            tables.addStock(QStringLiteral("Чай"), QStringLiteral("Сорт %1").arg(goods), initial[goods], 2 + goods);
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        std::vector<std::unique_ptr<TestProgramFolder>> folders;
        QList<QProcess *> children;
        for (int i = 0; i < 4; ++i) {
            folders.push_back(std::make_unique<TestProgramFolder>());
            children << startChild({QStringLiteral("server-ship"), folders.back()->path(), tables.connectionString(),
                                    QStringLiteral("30"), startAt, QString::number(1000 + i)});
        }
        int posted = 0;
        int short_ = 0;
        int conflicts = 0;
        const QString conflict =
            QStringLiteral("Другая рабочая станция в это же время изменила те же записи на сервере базы данных «%1».")
                .arg(QStringLiteral("%1:%2").arg(server->host()).arg(server->port()));
        for (QProcess *child : children) {
            QVERIFY(child->waitForFinished(120000));
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
            const QStringList outcomes =
                QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &outcome : outcomes) {
                const QString verdict = outcome.section(QLatin1Char('\t'), 0, 0);
                // The stock is never below zero, whenever a posting ends.
                QVERIFY2(outcome.section(QLatin1Char('\t'), 1).toDouble() >= 0, qPrintable(outcome));
                if (verdict == QLatin1String("posted"))
                    ++posted;
                else if (verdict == QStringLiteral("refused ") + escaped(InvoiceMessages::postingFailed()))
                    ++short_;
                else if (verdict == QStringLiteral("refused ") + escaped(InvoiceMessages::postingFailed() + "\n" + conflict))
                    ++conflicts;
                else
                    QFAIL(qPrintable(outcome));
            }
        }
        qInfo("%d posted, %d refused for short stock, %d refused after conflicts", posted, short_, conflicts);
        QVERIFY(posted > 0);
        // Every posting that told no refusal is stored, and none more: the refusals shown are
        // the invoices missing.
        QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt(), posted);
        QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoPostings")).toInt(), posted);
        QCOMPARE(tables.scalar(QStringLiteral("SELECT MIN(Kol) FROM ZarvoBase")).toDouble() >= 0, true);
        // No line lost: what the lines shipped of each kind is what its stock gave up.
        for (int goods = 0; goods < 3; ++goods) {
            const QString grup = QStringLiteral("Сорт %1").arg(goods);
            const double shipped =
                tables.scalar(QStringLiteral("SELECT COALESCE(SUM(Kol), 0) FROM Invoice2 WHERE Grup=?"), {grup}).toDouble();
            const double left = tables.scalar(QStringLiteral("SELECT Kol FROM ZarvoBase WHERE Grup=?"), {grup}).toDouble();
            QCOMPARE(shipped, initial[goods] - left);
        }
        QCOMPARE(serverRows(tables, QStringLiteral("SELECT Code FROM Invoice1 h WHERE Summa <> "
                                                   "(SELECT SUM(l.Kol * l.Price) FROM Invoice2 l WHERE l.Sootv = h.Code)")),
                 QStringList{});
    }

    void aKilledPostingOnAServerIsNeitherHalfDoneNorPostedTwice()
    {
        EngineTables tables(Engine::Server, server.get());
        TestProgramFolder folder; // one workstation, started again after every kill
        QRandomGenerator random(20270101);
        QMap<QString, int> settled;
        const int kills = 200;
        for (int kill = 0; kill < kills; ++kill) {
            QProcess *child = startChild(
                {QStringLiteral("server-crash"), folder.path(), tables.connectionString(), QString::number(random.generate())});
            // Killed at a random moment once it has settled and begun to post.
            QVERIFY(child->waitForReadyRead(60000));
            settled[QString::fromUtf8(child->readLine()).trimmed()] += 1;
            QThread::msleep(random.bounded(51));
            child->kill(); // SIGKILL
            QVERIFY(child->waitForFinished());
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);
            delete child;
        }
        qInfo("on start: %d settled nothing, %d found posted, %d found not posted", settled.value("settled nothing"),
              settled.value("settled posted"), settled.value("settled not posted"));
        const int invoices = tables.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt();
        qInfo("%d invoices stored", invoices);
        QVERIFY(invoices > 0);
        // No partial invoice: each holds the whole of one batch, and its total is that of its lines.
        QCOMPARE(serverRows(tables,
                            QStringLiteral("SELECT Code FROM Invoice1 h WHERE "
                                           "(SELECT COUNT(DISTINCT l.Artikul) FROM Invoice2 l WHERE l.Sootv = h.Code) <> 1 "
                                           "OR (SELECT COUNT(*) FROM Invoice2 l WHERE l.Sootv = h.Code) <> "
                                           "(SELECT CAST(SUBSTRING(MIN(l.Artikul) FROM '/([0-9]+)$') AS INTEGER) "
                                           "FROM Invoice2 l WHERE l.Sootv = h.Code) "
                                           "OR Summa <> (SELECT SUM(l.Kol * l.Price) FROM Invoice2 l WHERE l.Sootv = h.Code)")),
                 QStringList{});
        // None posted twice: no batch in two invoices.
        QCOMPARE(serverRows(tables, QStringLiteral("SELECT Artikul FROM Invoice2 GROUP BY Artikul "
                                                   "HAVING COUNT(DISTINCT Sootv) > 1")),
                 QStringList{});
        // The stock holds what the invoices brought, each batch's goods once; every posting left its id.
        QCOMPARE(
            serverRows(tables, QStringLiteral("SELECT s.ID FROM ZarvoBase s WHERE s.Kol <> (SELECT COALESCE(SUM(l.Kol), 0) FROM "
                                              "Invoice2 l WHERE l.Artikul = s.Artikul AND l.Grup = s.Grup)")),
            QStringList{});
        QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(),
                 tables.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice2")).toInt());
        QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoPostings")).toInt(), invoices);
        QCOMPARE(
            tables.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice2 WHERE Sootv NOT IN (SELECT Code FROM Invoice1)")).toInt(),
            0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--child")) {
        try {
            if (arguments.value(2) == QLatin1String("crash"))
                return postUntilKilled(arguments.value(3), arguments.value(4), arguments.value(5).toUInt());
            if (arguments.value(2) == QLatin1String("receive"))
                return receiveAgainstAnother(arguments.value(3), arguments.value(4), arguments.value(5).toInt(),
                                             arguments.value(6).toLongLong());
            if (arguments.value(2) == QLatin1String("server-ship"))
                return shipOnServer(arguments.value(3), arguments.value(4), arguments.value(5).toInt(),
                                    arguments.value(6).toLongLong(), arguments.value(7).toUInt());
            if (arguments.value(2) == QLatin1String("server-crash"))
                return postOnServerUntilKilled(arguments.value(3), arguments.value(4), arguments.value(5).toUInt());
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
