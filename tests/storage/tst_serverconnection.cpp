// The connection to a database server: the connection string read with libpq's rules and never a
// password in it, the check's three answers, a server that lacks the tables, and a connection that
// breaks and is made again by the next statement.
#include "EngineTables.h"

#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Schema.h"
#include "storage/ServerConnection.h"
#include "storage/Statement.h"

#include <QtTest>

#include <latch>
#include <memory>
#include <thread>

namespace {

// Gives the message of the Failure that parse throws, or a null string when the text is accepted,
// so a caller must read an empty answer as "not refused".
QString refusalOf(const QString &text)
{
    try {
        ServerConnection::parse(text);
    } catch (const Failure &failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

// The tests share one server process, held in m_server from initTestCase on. A test that stops or
// restarts it has to leave it running, since the tests after it connect to the same one.
class ServerConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_server = std::make_unique<PostgresServer>(); }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serverName");
        QTest::newRow("pairs") << "host=db.local port=5433 dbname=zarvo user=kassa sslmode=require"
                               << "db.local:5433";
        // The quotes let a value hold a blank, which would otherwise end it. No port is given, so
        // the expected name carries PostgreSQL's default, 5432.
        QTest::newRow("quoted value") << "host='db.local' dbname='склад №1'"
                                      << "db.local:5432";
        QTest::newRow("uri") << "postgresql://kassa@db.local:6000/zarvo?sslmode=verify-full"
                             << "db.local:6000";
        // The text names neither host nor port, as libpq looks them up under the service's name,
        // so the service itself is what the user is shown.
        QTest::newRow("service") << "service=zarvo"
                                 << "служба zarvo";
    }
    void connectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, serverName);
        // libpq takes a host or port that the string omits from these variables. With PGPORT set
        // on the test machine the "quoted value" row, which relies on the default port, could give
        // another name.
        qunsetenv("PGHOST");
        qunsetenv("PGPORT");
        const ServerConnection connection = ServerConnection::parse(text);
        QCOMPARE(connection.serverName(), serverName);
        // None of the rows holds a semicolon, so one found here would have been put in while the
        // options were built.
        QVERIFY(!connection.options().contains(QLatin1Char(';')));
    }

    void passwordsAndMistakesRefused_data()
    {
        // Each row pairs a text that must be refused with the part of it that the refusal may not
        // repeat. The secret is not always the value of a password keyword: a mistyped keyword or
        // a broken quote can hold one just as well.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::newRow("password pair") << "host=db dbname=zarvo password=Tajna-77"
                                       << "Tajna-77";
        QTest::newRow("quoted password") << "host=db password='Tajna 77'"
                                         << "Tajna 77";
        QTest::newRow("uri password") << "postgresql://kassa:Tajna77@db/zarvo"
                                      << "Tajna77";
        QTest::newRow("uri query password") << "postgresql://db/zarvo?password=Tajna77"
                                            << "Tajna77";
        QTest::newRow("unknown keyword") << "host=db colour=Tajna77"
                                         << "Tajna77";
        QTest::newRow("unterminated quote") << "host='Tajna77"
                                            << "Tajna77";
        // An unquoted blank ends the value, so the second word reads as a keyword with no equals
        // sign. A message that quotes the unexpected word would show half of the password.
        QTest::newRow("password with a blank") << "host=db password=Tajna secret77"
                                               << "secret77";
        // The mistake is the port, which is not a number, but the password stands earlier in the
        // same URI, so the message cannot quote the whole text.
        QTest::newRow("uri with a broken part") << "postgresql://kassa:Tajna77@db:port/zarvo"
                                                << "Tajna77";
    }
    void passwordsAndMistakesRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const QString refusal = refusalOf(text);
        // This check has to come first: an accepted text gives an empty refusal, which contains no
        // secret and would pass the next check.
        QVERIFY(!refusal.isEmpty());
        QVERIFY2(!refusal.contains(secret), qPrintable(refusal));
    }

    // Unreachable, reachable without the tables, ready: three answers, each naming the server.
    void checkAnswers()
    {
        // A database fresh from createDatabase has no program tables, which is what the first of
        // the three answers needs.
        const QString empty = m_server->createDatabase();
        const QString name = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
        const Database::ServerCheck bare = Database::checkServer(ServerConnection::parse(m_server->connectionString(empty)));
        QCOMPARE(bare.result, Database::ServerCheck::Result::NoTables);
        QVERIFY2(bare.message.contains(name) && bare.message.contains(QStringLiteral("ZarvoBase")), qPrintable(bare.message));

        EngineTables tables(Engine::Server, m_server.get());
        const Database::ServerCheck ready = Database::checkServer(ServerConnection::parse(tables.connectionString()));
        QCOMPARE(ready.result, Database::ServerCheck::Result::Ready);
        QVERIFY(ready.message.contains(name));

        // The check is expected to find no server on port 1. The connect_timeout of two seconds
        // bounds the wait should the address not answer at all.
        const Database::ServerCheck away = Database::checkServer(
            ServerConnection::parse(QStringLiteral("host=127.0.0.1 port=1 dbname=x user=zarvo connect_timeout=2")));
        QCOMPARE(away.result, Database::ServerCheck::Result::Unreachable);
        QVERIFY2(away.message.contains(QStringLiteral("127.0.0.1:1")), qPrintable(away.message));
    }

    void connectFailuresNameTheServer()
    {
        TestProgramFolder folder;
        Database database;
        const QString empty = m_server->createDatabase();
        try {
            database.connectToServer(ServerConnection::parse(m_server->connectionString(empty)),
                                     folder.places().workingTablePath());
            // QFAIL records the failure and returns from the test function; it is not a Failure,
            // so the handler below does not swallow it.
            QFAIL("connected to a server without the tables");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("zarvo --server-setup")), qPrintable(failure.message()));
        }
        // A refused connection must leave the object unconnected, and the same object is used
        // again for the second attempt below.
        QVERIFY(!database.isConnected());

        // The working table beside the program is needed as ever.
        EngineTables tables(Engine::Server, m_server.get());
        // This server database does have the tables, so the removed local file is the one thing
        // left for connect to complain about.
        QFile::remove(tables.places().workingTablePath());
        try {
            tables.connect(database);
            QFAIL("connected without the working table");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("Temp.db")), qPrintable(failure.message()));
        }
        QVERIFY(!database.isConnected());
    }

    // A server restarted under an open connection: the statement that meets the broken connection
    // fails with one message naming the server, and the next one connects again.
    void brokenConnectionIsMadeAgain()
    {
        EngineTables tables(Engine::Server, m_server.get());
        tables.addStock(QStringLiteral("К"), QStringLiteral("Товар"), 2, 3);
        Database database;
        tables.connect(database);
        StockLists stock(database);
        stock.list.open();
        QCOMPARE(stock.list.rowCount(), 1);

        m_server->restart();
        try {
            // The first statement after the restart must fail rather than reconnect silently.
            stock.list.refresh();
            QFAIL("read through a broken connection");
        } catch (const Failure &failure) {
            QCOMPARE(failure.kind(), Failure::Kind::ConnectionLost);
            QVERIFY2(failure.message().contains(QStringLiteral("127.0.0.1:%1").arg(m_server->port())),
                     qPrintable(failure.message()));
        }
        // Nothing here calls connect again: the refresh itself has to make the new connection. The
        // sum of 6.0 is the stored quantity 2 times the price 3, so the row was really read.
        stock.list.refresh();
        QCOMPARE(stock.list.rowCount(), 1);
        QCOMPARE(stock.list.sum(QStringLiteral("Summa")), 6.0);

        // A server that is down when the next statement comes: the same kind of failure, and the
        // statement after the start works.
        m_server->stop();
        QVERIFY_THROWS_EXCEPTION(Failure, stock.list.refresh());
        // Besides the check below, the tests that follow need the shared server up again.
        m_server->start();
        stock.list.refresh();
        QCOMPARE(stock.list.rowCount(), 1);
    }

    // Two workstations that lock the same two records in opposite orders: the server ends one
    // transaction as a deadlock, which the writing helper tries again once the other is through.
    // Neither change is lost, and the statements of the attempt that failed are freed.
    void deadlocksAreTriedAgain()
    {
        EngineTables tables(Engine::Server, m_server.get());
        const int a = tables.addStock(QStringLiteral("К"), QStringLiteral("Первый"), 10, 1);
        const int b = tables.addStock(QStringLiteral("К"), QStringLiteral("Второй"), 10, 1);
        // Makes the deadlock certain: neither side asks for its second record until both hold
        // their first. Without it one transaction could finish before the other began, and three
        // attempts would not be reached.
        std::latch bothHoldOne(2);
        // Runs once on each of two threads. Each run has its own counter and its own failure text,
        // so the threads write to no common variable, and a Failure is turned into text because an
        // exception leaving a std::thread ends the program.
        const auto crossing = [&](const QString &name, int first, int second, int &attempts, QString &failed) {
            try {
                // Each thread opens its own connection, under its own name, because a Qt SQL
                // connection belongs to the thread that made it.
                Database database(name);
                tables.connect(database);
                database.write([&] {
                    // The counter lives outside the body, so it keeps its value when write runs
                    // the body again after a deadlock.
                    ++attempts;
                    Statement lock(database,
                                   QStringLiteral("SELECT ID FROM ZarvoBase WHERE ID = :id") + database.dialect().forUpdate());
                    lock.bind(QStringLiteral("id"), first).run();
                    lock.finish();
                    // A latch counts down once and cannot be reused. The repeated attempt must not
                    // arrive again, and it has no partner to wait for.
                    if (attempts == 1)
                        bothHoldOne.arrive_and_wait();
                    lock.bind(QStringLiteral("id"), second).run();
                    lock.finish();
                    // Each side changes only the record it locked first, so the two updates touch
                    // different rows and both must survive.
                    Statement(database, QStringLiteral("UPDATE ZarvoBase SET Kol = Kol + 1 WHERE ID = :id"))
                        .bind(QStringLiteral("id"), first)
                        .run();
                });
                // The view lists the prepared statements of this session, including the one that
                // asks, so 1 means that nothing else was left behind.
                Statement prepared(database, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"));
                prepared.run();
                if (prepared.value(0).toInt() != 1)
                    failed = QStringLiteral("statements left prepared: %1").arg(prepared.value(0).toInt());
            } catch (const Failure &failure) {
                failed = failure.message();
            }
        };
        int otherAttempts = 0;
        int ownAttempts = 0;
        QString otherFailed;
        QString ownFailed;
        std::thread other([&] { crossing(QStringLiteral("other"), b, a, otherAttempts, otherFailed); });
        crossing(QStringLiteral("own"), a, b, ownAttempts, ownFailed);
        // Must come before the checks: they read what the other thread writes, and a failed check
        // returns from the function, where destroying an unjoined thread would end the program.
        other.join();
        QVERIFY2(ownFailed.isEmpty(), qPrintable(ownFailed));
        QVERIFY2(otherFailed.isEmpty(), qPrintable(otherFailed));
        // One successful attempt on each side plus the one that was rolled back and repeated. The
        // quantities then add up to 11 + 11 = 22; a lost change would give 21.
        QCOMPARE(ownAttempts + otherAttempts, 3);
        QCOMPARE(tables.scalar(QStringLiteral("SELECT SUM(Kol) FROM ZarvoBase")).toDouble(), 22.0);
    }

private:
    std::unique_ptr<PostgresServer> m_server;
};

QTEST_GUILESS_MAIN(ServerConnectionTest)
#include "tst_serverconnection.moc"
