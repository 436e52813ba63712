#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// A PostgreSQL server of the test's own: a new cluster in a temporary folder, listening on a free
// port of 127.0.0.1 only (no Unix socket), trust authentication for the loopback, stopped and
// removed by the destructor. Two servers, in one test program or in programs run side by side,
// share neither a port nor a folder.
//
// Run as root (as the build machines do), the server's programs run as the system user postgres,
// since initdb refuses root. A watchdog process stops the server and removes its folder should the
// test program end without its destructor (a crash, a kill at the time limit): the server runs in a
// session of its own and would outlive it.
class PostgresServer {
public:
    // Makes and starts the cluster; throws std::runtime_error with the tools' output when it cannot.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    // The role the tests connect as; the cluster's superuser.
    static QString user() { return QStringLiteral("zarvo"); }

    // A new empty database with a name of its own, owned by user(); returns its name.
    QString createDatabase();
    // The libpq connection string for a database:
    // "host=127.0.0.1 port=N dbname=NAME user=zarvo sslmode=disable connect_timeout=5".
    QString connectionString(const QString &database) const;

    // Stops the server (fast shutdown: the open connections are cut) and waits until it has stopped.
    void stop();
    // Starts it again on the same port and waits until it accepts connections.
    void start();
    void restart();

    // Runs one statement with positional values as user() on a database, through a QPSQL
    // connection of its own; throws std::runtime_error on failure. scalar() returns the first
    // value of the first row (an invalid QVariant when there is no row).
    void execute(const QString &database, const QString &sql, const QVariantList &values = {}) const;
    QVariant scalar(const QString &database, const QString &sql, const QVariantList &values = {}) const;

private:
    struct Outcome {
        bool succeeded = false;
        QString output;
    };
    // Runs one of the server's programs, as the postgres user where the test runs as root.
    Outcome runTool(const QString &tool, const QStringList &arguments) const;
    QStringList toolCommand(const QString &tool, const QStringList &arguments) const;
    Outcome startOnce();
    void stopImmediately() const;
    bool startWatchdog() const;
    QString logTail(qint64 from) const;
    QVariant run(const QString &database, const QString &sql, const QVariantList &values, bool wantScalar) const;

    bool m_asPostgresUser;
    QString m_binDir;
    QTemporaryDir m_dir;
    QString m_dataDir;
    QString m_logFile;
    int m_port = 0;
    int m_databases = 0;
};
