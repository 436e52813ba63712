#include "PostgresServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <optional>

namespace {

// A QPSQL connection of the test's own, given its settings the way the program's are given.
class Connection {
public:
    Connection(const QString &host, int port, const QString &database) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(PostgresServer::user());
        db.setConnectOptions(QStringLiteral("sslmode=disable;connect_timeout=5"));
        m_opened = db.open();
    }
    Connection(const PostgresServer &server, const QString &database) : Connection(server.host(), server.port(), database) {}
    ~Connection()
    {
        database().close();
        QSqlDatabase::removeDatabase(m_name);
    }

    bool opened() const { return m_opened; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    // The first value of a statement's first row, or an invalid value when it fails.
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery query(database());
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
    bool m_opened = false;
};

bool refusesConnections(int port)
{
    return !Connection(QStringLiteral("127.0.0.1"), port, QStringLiteral("postgres")).opened();
}

bool refusesConnectionsWithin(int port, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!refusesConnections(port)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(200);
    }
    return true;
}

const QString childArgument = QStringLiteral("--child-server");

} // namespace

// The test's own PostgreSQL server, as the tests of the server mode start it.
class PostgresServerTest : public QObject {
    Q_OBJECT

private slots:
    void runsStatementsOnDatabasesOfItsOwn()
    {
        PostgresServer server;
        const QString first = server.createDatabase();
        const QString second = server.createDatabase();
        QVERIFY(first != second);

        server.execute(first, QStringLiteral("CREATE TABLE Goods (Name text, Kol double precision)"));
        server.execute(first, QStringLiteral("INSERT INTO Goods VALUES (?, ?), (?, ?)"),
                       {QStringLiteral("Гвоздь"), 1.5, QStringLiteral("Шуруп"), 2.0});
        QCOMPARE(server.scalar(first, QStringLiteral("SELECT count(*) FROM Goods")).toInt(), 2);
        QCOMPARE(
            server.scalar(first, QStringLiteral("SELECT Kol FROM Goods WHERE Name = ?"), {QStringLiteral("Шуруп")}).toDouble(),
            2.0);
        QCOMPARE(server.scalar(second, QStringLiteral("SELECT to_regclass('goods') IS NULL")).toBool(), true);
        QCOMPARE(server.scalar(first, QStringLiteral("SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_database "
                                                     "WHERE datname = current_database()")),
                 QVariant(PostgresServer::user()));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, server.execute(first, QStringLiteral("SELECT * FROM NoSuchTable")));
    }

    void listensOnTheLoopbackAlone()
    {
        PostgresServer server;
        QCOMPARE(server.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(server.scalar(QStringLiteral("postgres"), QStringLiteral("SHOW listen_addresses")),
                 QVariant(QStringLiteral("127.0.0.1")));
        QCOMPARE(server.scalar(QStringLiteral("postgres"), QStringLiteral("SHOW unix_socket_directories")), QVariant(QString()));
        QCOMPARE(server.scalar(QStringLiteral("postgres"), QStringLiteral("SHOW port")).toInt(), server.port());
        QCOMPARE(server.scalar(QStringLiteral("postgres"), QStringLiteral("SHOW server_encoding")),
                 QVariant(QStringLiteral("UTF8")));
    }

    // The Russian order of the server comes from ICU: "ё" sorts between "е" and "ж", not after "я".
    void keepsTheIcuCollations()
    {
        PostgresServer server;
        const QString database = server.createDatabase();
        QCOMPARE(server
                     .scalar(database, QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname = ?"),
                             {QStringLiteral("ru-x-icu")})
                     .toInt(),
                 1);
        QCOMPARE(server
                     .scalar(database,
                             QStringLiteral("SELECT 'ёж' < 'жук' COLLATE \"ru-x-icu\" AND 'ёж' > 'еда' COLLATE \"ru-x-icu\""))
                     .toBool(),
                 true);
    }

    // The string is libpq's own: psql, a client of libpq, opens the database with it.
    void connectionStringOpensTheDatabase()
    {
        PostgresServer server;
        const QString database = server.createDatabase();
        const QString connection = server.connectionString(database);
        QCOMPARE(connection, QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=zarvo sslmode=disable connect_timeout=5")
                                 .arg(server.port())
                                 .arg(database));

        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("--no-psqlrc"), QStringLiteral("--tuples-only"), QStringLiteral("--no-align"),
                    QStringLiteral("--command=SELECT current_database() || ' ' || current_user"), connection});
        QVERIFY(psql.waitForFinished(60'000));
        QCOMPARE(psql.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(), database + QLatin1Char(' ') + PostgresServer::user());
    }

    // A connection open across a restart is lost; a new one finds the data as it was.
    void restartsOnTheSamePort()
    {
        PostgresServer server;
        const QString database = server.createDatabase();
        server.execute(database, QStringLiteral("CREATE TABLE Kept AS SELECT 7 AS Value"));
        const int port = server.port();

        Connection before(server, database);
        QVERIFY(before.opened());
        QCOMPARE(before.scalar(QStringLiteral("SELECT Value FROM Kept")).toInt(), 7);

        server.stop();
        QVERIFY(refusesConnections(port));
        QVERIFY(!before.scalar(QStringLiteral("SELECT Value FROM Kept")).isValid());

        server.start();
        QCOMPARE(server.port(), port);
        Connection after(server, database);
        QVERIFY2(after.opened(), qPrintable(after.database().lastError().text()));
        QCOMPARE(after.scalar(QStringLiteral("SELECT Value FROM Kept")).toInt(), 7);

        server.restart();
        QCOMPARE(Connection(server, database).scalar(QStringLiteral("SELECT Value FROM Kept")).toInt(), 7);
    }

    // Two servers at once have their own ports and clusters.
    void serversAtOnceAreApart()
    {
        PostgresServer one;
        PostgresServer other;
        QVERIFY(one.port() != other.port());
        const QString database = one.createDatabase();
        QCOMPARE(other.createDatabase(), database);
        one.execute(database, QStringLiteral("CREATE TABLE OnlyHere (Id int)"));
        QCOMPARE(one.scalar(database, QStringLiteral("SELECT to_regclass('onlyhere') IS NULL")).toBool(), false);
        QCOMPARE(other.scalar(database, QStringLiteral("SELECT to_regclass('onlyhere') IS NULL")).toBool(), true);
    }

    void destructorStopsTheServer()
    {
        std::optional<PostgresServer> server(std::in_place);
        const int port = server->port();
        QVERIFY(!refusesConnections(port));
        server.reset();
        QVERIFY(refusesConnections(port));
    }

    // A test program killed at its time limit leaves no server behind: the watchdog stops it.
    void serverOfAKilledProgramStops()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {childArgument});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(60'000), child.readAllStandardError().constData());
        bool isNumber = false;
        const int port = child.readLine().trimmed().toInt(&isNumber);
        QVERIFY(isNumber);
        QVERIFY(!refusesConnections(port));

        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY(refusesConnectionsWithin(port, 30));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child starts a server, tells its port and waits to be killed.
    if (app.arguments().value(1) == childArgument) {
        const PostgresServer server;
        std::printf("%d\n", server.port());
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    PostgresServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_postgresserver.moc"
