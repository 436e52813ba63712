// Posting on a server with another workstation at work: a posting waits for the other's lock on a
// stock record, survives a connection cut in the middle, and settles a posting whose end it never
// saw, so that no invoice is posted twice. The main window settles at start-up, and its post button
// tells the user.
#include "InvoiceFixture.h"
#include "TableLock.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/TextEdit.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(InvoiceMode)
Q_DECLARE_METATYPE(InvoicePosting::Outcome)

using Outcome = InvoicePosting::Outcome;

namespace {

// Another workstation on a connection of its own, in a thread of its own: it locks a stock record
// as a posting of its own would, waits until a posting of this workstation waits for that lock,
// then does what it was told and ends its transaction.
class OtherWorkstation {
public:
    enum class Then {
        Commit,       // only the lock was taken
        ShipAway,     // the whole stock of the record is shipped before the commit
        CutTheWaiter, // the connection of the posting that waits is cut by the server
    };

    OtherWorkstation(const PostgresServer &server, const QString &database, int stockId, Then then)
        : m_thread([this, &server, database, stockId, then] { run(server, database, stockId, then); })
    {
        m_locked.get_future().wait();
    }
    ~OtherWorkstation() { m_thread.join(); }

    // Whether a posting was seen waiting for the lock before the transaction ended.
    bool sawWaiter() const { return m_sawWaiter; }
    bool committed() const { return m_committed; }
    const QString &error() const { return m_error; }

private:
    void run(const PostgresServer &server, const QString &database, int stockId, Then then)
    {
        const QString name = QUuid::createUuid().toString();
        bool lockedSet = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(server.host());
            db.setPort(server.port());
            db.setDatabaseName(database);
            db.setUserName(PostgresServer::user());
            db.setConnectOptions(QStringLiteral("sslmode=disable;connect_timeout=5"));
            QSqlQuery query(db);
            const auto check = [&](bool done) {
                if (!done && m_error.isEmpty())
                    m_error = query.lastError().text() + db.lastError().text();
                return done;
            };
            if (check(db.open()) && check(query.exec(QStringLiteral("BEGIN")))
                && check(query.prepare(QStringLiteral("SELECT Kol FROM ZarvoBase WHERE ID=? FOR UPDATE")))) {
                query.addBindValue(stockId);
                check(query.exec());
                m_locked.set_value();
                lockedSet = true;
                int waiter = 0;
                for (int polls = 0; polls < 2000 && !waiter; ++polls) {
                    check(query.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                    "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()")));
                    waiter = query.next() ? query.value(0).toInt() : 0;
                    if (!waiter)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                m_sawWaiter = waiter != 0;
                if (then == Then::ShipAway && check(query.prepare(QStringLiteral("UPDATE ZarvoBase SET Kol=0 WHERE ID=?")))) {
                    query.addBindValue(stockId);
                    check(query.exec());
                }
                if (then == Then::CutTheWaiter && check(query.prepare(QStringLiteral("SELECT pg_terminate_backend(?)")))) {
                    query.addBindValue(waiter);
                    check(query.exec());
                }
                m_committed = check(query.exec(QStringLiteral("COMMIT")));
            }
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!lockedSet)
            m_locked.set_value();
    }

    std::promise<void> m_locked;
    std::atomic<bool> m_sawWaiter = false;
    std::atomic<bool> m_committed = false;
    QString m_error;
    std::thread m_thread;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class ServerPostingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;
    std::unique_ptr<InvoiceFixture> f;

    // A shipment of 3 of 10 in the pending invoice; returns the stock record's ID.
    int pendingShipment()
    {
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2);
        f->pending.add(InvoiceMode::Shipment, f->fromStock(tea, InvoiceMode::Shipment, 3, 2));
        return tea;
    }
    Outcome postShipment(QString *message = nullptr)
    {
        const InvoicePosting::Verdict verdict =
            f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment);
        if (message)
            *message = verdict.message;
        return verdict.outcome;
    }
    int postingIds() const { return f->tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoPostings")).toInt(); }
    // A posting id left by a posting whose end was not seen, the server holding it or not.
    static QString leaveInterruptedPosting(const EngineTables &tables, bool onServer)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        writeFile(tables.places().postingIdFile(), id.toLatin1() + '\n');
        if (onServer)
            tables.exec(QStringLiteral("INSERT INTO ZarvoPostings (Id, Posted) VALUES (?, '2004-01-26 14:00:00')"), {id});
        return id;
    }
    QString leaveInterruptedPosting(bool onServer) { return leaveInterruptedPosting(f->tables, onServer); }
    static int count(const EngineTables &tables, const QString &table)
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        return (table == QLatin1String("Temp") ? tables.folder().scalar(QStringLiteral("Temp.db"), sql) : tables.scalar(sql))
            .toInt();
    }

private slots:
    void initTestCase() { server = std::make_unique<PostgresServer>(); }
    void init() { f = std::make_unique<InvoiceFixture>(Engine::Server, server.get()); }
    void cleanup() { f.reset(); }

    void aPostingWaitsForAnotherWorkstationsLock_data()
    {
        QTest::addColumn<InvoiceMode>("mode");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<bool>("shippedAway"); // by the other workstation, while the posting waited
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<double>("kol"); // of the stock record at the end
        QTest::newRow("shipment, the other only locked") << InvoiceMode::Shipment << false << false << Outcome::Posted << 7.0;
        QTest::newRow("shipment, the other shipped the stock away")
            << InvoiceMode::Shipment << false << true << Outcome::Failed << 0.0;
        QTest::newRow("receipt, the other shipped the stock away")
            << InvoiceMode::Receipt << false << true << Outcome::Posted << 3.0;
        QTest::newRow("receipt of goods entered by hand") << InvoiceMode::Receipt << true << false << Outcome::Posted << 13.0;
    }
    void aPostingWaitsForAnotherWorkstationsLock()
    {
        QFETCH(InvoiceMode, mode);
        QFETCH(bool, byHand);
        QFETCH(bool, shippedAway);
        QFETCH(Outcome, outcome);
        QFETCH(double, kol);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2);
        f->pending.add(mode, byHand ? InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("Зелёный")), 3, 2)
                                    : f->fromStock(tea, mode, 3, 2));
        if (byHand) // the stock list stands on other goods
            f->selectStock(f->tables.addStock(QStringLiteral("Кофе"), QStringLiteral("А"), 1, 1));
        QString message;
        {
            OtherWorkstation other(*server, f->tables.databaseName(), tea,
                                   shippedAway ? OtherWorkstation::Then::ShipAway : OtherWorkstation::Then::Commit);
            QCOMPARE(postShipmentOr(mode, &message), outcome);
            QVERIFY2(other.sawWaiter(), "the posting did not wait for the lock");
            QVERIFY(other.committed());
            QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
        }
        QCOMPARE(message, outcome == Outcome::Posted ? QString() : InvoiceMessages::postingFailed());
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), kol);
        QCOMPARE(f->headers(), outcome == Outcome::Posted ? 1 : 0);
        QCOMPARE(postingIds(), outcome == Outcome::Posted ? 1 : 0);
        QCOMPARE(f->pendingLines(), outcome == Outcome::Posted ? 0 : 1);
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
        // The day of the stock table's last change is the server's today, stamped by the posting.
        QCOMPARE(f->tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoStockChanged WHERE Changed = CURRENT_DATE")).toInt(),
                 1);
    }

    void aConnectionCutWhilePostingKeepsThePendingInvoice()
    {
        const int tea = pendingShipment();
        const QStringList before = f->workingTable();
        QString message;
        {
            OtherWorkstation other(*server, f->tables.databaseName(), tea, OtherWorkstation::Then::CutTheWaiter);
            QCOMPARE(postShipment(&message), Outcome::Failed);
            QVERIFY(other.sawWaiter());
            QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
        }
        // One message naming the server; the server rolled the transaction back.
        QVERIFY2(message.startsWith(QStringLiteral("Нет связи с сервером базы данных «%1».").arg(f->database.serverName())),
                 qPrintable(message));
        QCOMPARE(f->headers(), 0);
        QCOMPARE(f->invoiceLines(), 0);
        QCOMPARE(postingIds(), 0);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 10.0);
        QCOMPARE(f->workingTable(), before);
        QVERIFY(f->sets.invoices.pending.isOpen());
        QCOMPARE(f->sets.invoices.pending.rowCount(), 1);
        // Whether the server had committed is not known here: the id stays to be asked about.
        QVERIFY(QFileInfo::exists(f->places.postingIdFile()));

        // The next posting connects again, finds the id not on the server and posts once.
        const Outcome again = postShipment(&message);
        QVERIFY2(again == Outcome::Posted, qPrintable(message));
        QCOMPARE(f->headers(), 1);
        QCOMPARE(postingIds(), 1);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 7.0);
        QCOMPARE(f->pendingLines(), 0);
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
    }

    void aLeftoverPostingIdIsSettledFirst_data()
    {
        QTest::addColumn<QByteArray>("file"); // "id" for a new posting id
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("its id on the server: posted before") << QByteArray("id") << true << Outcome::AlreadyPosted;
        QTest::newRow("its id not on the server: posted now") << QByteArray("id") << false << Outcome::Posted;
        QTest::newRow("a file holding no id: posted now") << QByteArray("не номер") << false << Outcome::Posted;
        QTest::newRow("an empty file: posted now") << QByteArray() << false << Outcome::Posted;
    }
    void aLeftoverPostingIdIsSettledFirst()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, onServer);
        QFETCH(Outcome, outcome);
        const int tea = pendingShipment();
        if (file == "id")
            leaveInterruptedPosting(onServer);
        else
            writeFile(f->places.postingIdFile(), file);
        QString message;
        QCOMPARE(postShipment(&message), outcome);
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
        QCOMPARE(f->pendingLines(), 0);
        if (outcome == Outcome::AlreadyPosted) {
            // Nothing is posted again; the lines the server holds leave the working table.
            QCOMPARE(message, InvoiceMessages::alreadyPosted());
            QCOMPARE(f->headers(), 0);
            QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 10.0);
            QVERIFY(!f->sets.invoices.pending.isOpen());
            return;
        }
        QCOMPARE(message, QString());
        QCOMPARE(f->headers(), 1);
        QCOMPARE(postingIds(), 1);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 7.0);
    }

    void aServerThatCannotBeReachedKeepsTheLeftoverId()
    {
        const int tea = pendingShipment();
        const QString id = leaveInterruptedPosting(false);
        const QStringList before = f->workingTable();
        server->stop();
        QString message;
        const Outcome outcome = postShipment(&message);
        server->start();
        QCOMPARE(outcome, Outcome::Failed);
        QVERIFY2(message.contains(QStringLiteral("сервер")) && message.contains(f->database.serverName()), qPrintable(message));
        QVERIFY2(!message.contains(InvoiceMessages::postingFailed()), qPrintable(message));
        QFile left(f->places.postingIdFile());
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(left.readAll().trimmed()), id);
        QCOMPARE(f->workingTable(), before);

        // Reached again, the server settles the id and the posting goes on.
        QCOMPARE(postShipment(), Outcome::Posted);
        QCOMPARE(f->headers(), 1);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 7.0);
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
    }

    void linesThatCannotLeaveTheWorkingTableAreSettledLater()
    {
        const int tea = pendingShipment();
        f->database.setBusyTimeout(std::chrono::milliseconds(200));
        InvoicePosting::Verdict verdict;
        {
            // Another program writes the working table while the invoice is stored.
            TableLock held(f->folder.dataFile(QStringLiteral("Temp.db")), TableLock::Kind::Write);
            verdict = f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment);
        }
        QCOMPARE(verdict.outcome, Outcome::Posted);
        QVERIFY2(verdict.message.startsWith(InvoiceMessages::postedLinesKept() + QLatin1Char('\n')), qPrintable(verdict.message));
        QCOMPARE(f->headers(), 1);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 7.0);
        QCOMPARE(f->pendingLines(), 1);
        QVERIFY(QFileInfo::exists(f->places.postingIdFile()));
        // The next start finds the id on the server: the lines go, and are never posted again.
        QCOMPARE(InterruptedPosting(f->database, f->sets.invoices.pending, f->places.postingIdFile()).settle(),
                 InterruptedPosting::Settled::Posted);
        QCOMPARE(f->pendingLines(), 0);
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
        QCOMPARE(f->headers(), 1);
    }

    void discardedLinesTakeTheirIdAlong()
    {
        pendingShipment();
        leaveInterruptedPosting(true);
        // A new mode empties the working table: the id no longer names its lines.
        f->pending.clear();
        f->posting.discardInterrupted();
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Кофе"), QStringLiteral("А")), 1, 1));
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        QCOMPARE(f->headers(), 1);
    }

    void startUpSettlesALeftoverPosting_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("its id on the server: the lines go") << true;
        QTest::newRow("its id not on the server: the lines stay") << false;
    }
    // The main window's tests run on tables of their own, on the program's own connection.
    void startUpSettlesALeftoverPosting()
    {
        QFETCH(bool, onServer);
        f.reset();
        EngineTables tables(Engine::Server, server.get());
        const int tea = tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2);
        tables.folder().exec(QStringLiteral("Temp.db"),
                             QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                            "VALUES (?, 'Чай', 'Зелёный', '', '', '', '', 3, 2)"),
                             {tea});
        leaveInterruptedPosting(tables, onServer);
        tables.writeServerSettings();
        ScriptedMessageBoxes boxes;
        FixedClock clock;
        MainWindow window(tables.places(), boxes, clock);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QVERIFY(window.database().isServer());
        QCOMPARE(window.startUpStepsDone(), 11);
        QVERIFY(!QFileInfo::exists(tables.places().postingIdFile()));
        QCOMPARE(count(tables, QStringLiteral("Temp")), onServer ? 0 : 1);
    }

    void thePostButtonSaysTheInvoiceWasPostedBefore()
    {
        f.reset();
        EngineTables tables(Engine::Server, server.get());
        tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2);
        tables.writeServerSettings();
        ScriptedMessageBoxes boxes;
        FixedClock clock;
        MainWindow window(tables.places(), boxes, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PendingInvoicePanel *invoice = window.pendingInvoice();
        const auto assemble = [&] {
            QTest::mouseClick(invoice->shipmentButton(), Qt::LeftButton);
            QTest::mouseClick(window.currentRecordPanel()->addLineButton(), Qt::LeftButton);
            invoice->senderEdit()->setText(QStringLiteral("Склад"));
            invoice->recipientEdit()->setText(QStringLiteral("Магазин"));
        };
        assemble();
        QCOMPARE(count(tables, QStringLiteral("Temp")), 1);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // This invoice's posting reached the server, but the answer did not come back.
        leaveInterruptedPosting(tables, true);

        QSignalSpy posted(invoice, &PendingInvoicePanel::posted);
        auto *button = window.findChild<QToolButton *>(QStringLiteral("SpeedButton20"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, ScriptedMessageBoxes::Kind::Plain);
        QCOMPARE(boxes.shown.first().text, InvoiceMessages::alreadyPosted());
        // Back in the idle state, as after a posting; nothing was posted again.
        QCOMPARE(invoice->mode(), InvoiceMode::Idle);
        QVERIFY(!invoice->pendingGrid()->isVisible());
        QCOMPARE(posted.count(), 1);
        QCOMPARE(count(tables, QStringLiteral("Invoice1")), 0);
        QCOMPARE(count(tables, QStringLiteral("Temp")), 0);
        QVERIFY(!QFileInfo::exists(tables.places().postingIdFile()));

        // The next invoice posts as usual, and its lines leave the working table.
        assemble();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(invoice->mode(), InvoiceMode::Idle);
        QCOMPARE(count(tables, QStringLiteral("Invoice1")), 1);
        QCOMPARE(window.invoiceLists().journal.rowCount(), 1);
        QCOMPARE(count(tables, QStringLiteral("Temp")), 0);

        // A new mode empties the working table: an id left for its lines goes with them.
        leaveInterruptedPosting(tables, true);
        QTest::mouseClick(invoice->receiptButton(), Qt::LeftButton);
        QCOMPARE(invoice->mode(), InvoiceMode::Receipt);
        QVERIFY(!QFileInfo::exists(tables.places().postingIdFile()));
        QCOMPARE(boxes.shown.size(), 1);
    }

private:
    Outcome postShipmentOr(InvoiceMode mode, QString *message)
    {
        const InvoicePosting::Verdict verdict = mode == InvoiceMode::Shipment
                                                    ? f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), mode)
                                                    : f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), mode);
        *message = verdict.message;
        return verdict.outcome;
    }
};

QTEST_MAIN(ServerPostingTest)
#include "tst_serverposting.moc"
