/*
 * Runs a throwaway PostgreSQL cluster through the server's own command-line tools and talks to it
 * through Qt's QPSQL driver. Construction goes in a fixed order: make the folder, hand it to the
 * postgres user when root, run initdb, start on a free port, then launch the watchdog. Tool runs
 * report an Outcome instead of throwing, so the caller decides whether a failure is fatal; fatal
 * ones end in fail(). The data folder, log file and port are shared by all later steps, and a stop
 * and start keep them, so connection strings stay valid.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Applies to one tool run, not to the whole start: 120,000 ms is two minutes for each initdb or
// pg_ctl call.
constexpr int toolTimeoutMs = 120'000;
// A free port can be taken by another program between our look and the server's bind.
constexpr int startAttempts = 5;

// Being noreturn, it can end a branch of a function that must return a value.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Debian keeps initdb and pg_ctl off PATH, in the folder of their major version.
QString findBinDir()
{
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    // pg_config can be present without the server's programs, so its folder counts only if initdb
    // is in it. If pg_config does not start, fails or names such a folder, the fixed path below is
    // used.
    if (config.waitForFinished(toolTimeoutMs) && config.exitStatus() == QProcess::NormalExit && config.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFileInfo::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

// The postgres user cannot reach a temporary folder under root's own TMPDIR, so as root it is under /tmp.
QString folderTemplate()
{
    const QString base = runningAsRoot() ? QStringLiteral("/tmp") : QDir::tempPath();
    return base + QStringLiteral("/zarvo-postgres-XXXXXX");
}

// A port of the loopback that no socket holds now: the one the system gives for port 0.
int freePort()
{
    // The socket is bound but never listens, and is closed before the port is returned. The number
    // is therefore a likely free port, not a reserved one; the constructor retries for that
    // reason.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        fail(QStringLiteral("cannot open a socket to find a free port"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // getsockname() overwrites the zero port in address with the one the system chose, in network
    // byte order, hence the ntohs() at the end.
    socklen_t length = sizeof address;
    const bool found = ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
                       && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    ::close(socket);
    if (!found)
        fail(QStringLiteral("cannot find a free port on 127.0.0.1"));
    return ntohs(address.sin_port);
}

QString quotedIdentifier(const QString &name)
{
    // Doubles inner quotes as SQL requires: a"b becomes "a""b". The copy is needed because
    // replace() changes the string in place.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

PostgresServer::PostgresServer()
    : m_asPostgresUser(runningAsRoot()), m_binDir(findBinDir()), m_dir(folderTemplate()),
      m_dataDir(m_dir.path() + QStringLiteral("/data")), m_logFile(m_dir.path() + QStringLiteral("/server.log"))
{
    if (!m_dir.isValid())
        fail(QStringLiteral("cannot make a temporary folder for the server: ") + m_dir.errorString());
    if (m_asPostgresUser) {
        const passwd *postgres = ::getpwnam("postgres");
        if (!postgres)
            fail(QStringLiteral("running as root, and there is no postgres user to run the server as"));
        // QTemporaryDir makes the folder accessible to its owner alone, so without this initdb,
        // run as postgres, could not create the data folder in it.
        if (::chown(QFile::encodeName(m_dir.path()).constData(), postgres->pw_uid, postgres->pw_gid) != 0)
            fail(QStringLiteral("cannot give the temporary folder to the postgres user"));
    }

    // The C locale also keeps the server's messages in English, which the search for "already in
    // use" below relies on.
    const Outcome init = runTool(QStringLiteral("initdb"),
                                 {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), user(), QStringLiteral("--auth=trust"),
                                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                  QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")});
    if (!init.succeeded)
        fail(QStringLiteral("initdb failed:\n") + init.output);

    QString failures;
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        m_port = freePort();
        // The log grows across attempts. Remembering its size (0 while it does not exist) limits
        // logTail() to this attempt, so an old port clash cannot cause another retry.
        const qint64 logStart = QFileInfo(m_logFile).size();
        const Outcome started = startOnce();
        if (started.succeeded) {
            if (startWatchdog())
                return;
            // A constructor that throws never gets its destructor run, so the server has to be
            // stopped here by hand.
            stopImmediately();
            fail(QStringLiteral("cannot start the server's watchdog"));
        }
        // A failed start can still leave a server behind, for example when pg_ctl was killed at
        // the time limit.
        stopImmediately();
        const QString log = logTail(logStart);
        failures += started.output + log;
        // Only a taken port is worth another try with a new number; any other cause would repeat.
        if (!log.contains(QStringLiteral("already in use")))
            break;
    }
    fail(QStringLiteral("the server did not start:\n") + failures);
}

PostgresServer::~PostgresServer()
{
    // The body runs before the members are destroyed, so the server is down before m_dir removes
    // its files. The vanished folder then ends the watchdog.
    stopImmediately();
}

QString PostgresServer::createDatabase()
{
    // The counter rises before the statement runs, so a name is not reused even after a failure:
    // zarvo_test_1, then zarvo_test_2.
    const QString name = QStringLiteral("zarvo_test_%1").arg(++m_databases);
    // CREATE DATABASE needs a connection to a database that already exists; initdb makes the one
    // named postgres.
    execute(QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(quotedIdentifier(name), quotedIdentifier(user())));
    return name;
}

QString PostgresServer::connectionString(const QString &database) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 sslmode=disable connect_timeout=5")
        .arg(host(), QString::number(m_port), database, user());
}

void PostgresServer::stop()
{
    const Outcome stopped =
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("fast"),
                                           QStringLiteral("-w"), QStringLiteral("stop")});
    if (!stopped.succeeded)
        fail(QStringLiteral("the server did not stop:\n") + stopped.output);
}

void PostgresServer::start()
{
    const qint64 logStart = QFileInfo(m_logFile).size();
    // Takes m_port as it is, with no search for another port and no retry. The watchdog needs no
    // restart, since it watches the program and the folder, not the server.
    const Outcome started = startOnce();
    if (!started.succeeded) {
        stopImmediately();
        fail(QStringLiteral("the server did not start again:\n") + started.output + logTail(logStart));
    }
}

void PostgresServer::restart()
{
    stop();
    start();
}

void PostgresServer::execute(const QString &database, const QString &sql, const QVariantList &values) const
{
    run(database, sql, values, false);
}

QVariant PostgresServer::scalar(const QString &database, const QString &sql, const QVariantList &values) const
{
    return run(database, sql, values, true);
}

QStringList PostgresServer::toolCommand(const QString &tool, const QStringList &arguments) const
{
    QStringList command{m_binDir + QLatin1Char('/') + tool};
    command += arguments;
    // As root, the command becomes: runuser -u postgres -- tool arguments. The -- keeps runuser
    // from taking the tool's options as its own.
    if (m_asPostgresUser)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")}
                  + command;
    return command;
}

PostgresServer::Outcome PostgresServer::runTool(const QString &tool, const QStringList &arguments) const
{
    const QStringList command = toolCommand(tool, arguments);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The postgres user may not enter the folder the test runs in.
    process.setWorkingDirectory(m_dir.path());
    process.start(command.first(), command.mid(1));
    // False also when the program could not be started at all; errorString() then tells which it
    // was.
    if (!process.waitForFinished(toolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {false, command.join(QLatin1Char(' ')) + QStringLiteral(": ") + process.errorString() + QLatin1Char('\n')};
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

PostgresServer::Outcome PostgresServer::startOnce()
{
    // pg_ctl passes this string through a shell, where the quotes make an empty value, which turns
    // Unix sockets off. Without fsync the cluster is faster but may not survive a system crash,
    // which is fine for a throwaway one.
    const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories='' "
                                           "-c fsync=off -c max_connections=100")
                                .arg(m_port);
    return runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_logFile,
                                              QStringLiteral("-w"), QStringLiteral("-o"), options, QStringLiteral("start")});
}

void PostgresServer::stopImmediately() const
{
    // The server keeps postmaster.pid while it runs, so after stop() or a failed initdb there is
    // nothing to do. The outcome is dropped, because the destructor and the failure paths call
    // this and must not throw here.
    if (QFileInfo::exists(m_dataDir + QStringLiteral("/postmaster.pid")))
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"),
                                           QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PostgresServer::startWatchdog() const
{
    // Waits while this program lives and the folder is there; when the program has gone without
    // removing it, stops the server and removes the folder.
    const QString script = QStringLiteral("program=$1; folder=$2; shift 2\n"
                                          "while kill -0 \"$program\" 2>/dev/null && [ -d \"$folder\" ]; do sleep 1; done\n"
                                          "if [ -d \"$folder\" ]; then \"$@\"; rm -rf \"$folder\"; fi\n");
    QProcess watchdog;
    watchdog.setProgram(QStringLiteral("/bin/sh"));
    // The sh after the script becomes $0, the process id $1 and the folder $2. After shift 2, "$@"
    // is the complete pg_ctl command, runuser included, with its words intact.
    watchdog.setArguments(QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"),
                                      QString::number(QCoreApplication::applicationPid()), m_dir.path()}
                          + toolCommand(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"),
                                                                   QStringLiteral("immediate"), QStringLiteral("stop")}));
    // With inherited output, the detached shell would hold the test's pipes open, and whoever
    // reads them would wait for it.
    watchdog.setStandardInputFile(QProcess::nullDevice());
    watchdog.setStandardOutputFile(QProcess::nullDevice());
    watchdog.setStandardErrorFile(QProcess::nullDevice());
    watchdog.setWorkingDirectory(QStringLiteral("/"));
    return watchdog.startDetached();
}

QString PostgresServer::logTail(qint64 from) const
{
    QFile log(m_logFile);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        return {};
    return QString::fromLocal8Bit(log.readAll());
}

QVariant PostgresServer::run(const QString &database, const QString &sql, const QVariantList &values, bool wantScalar) const
{
    // Connection names are global to the process, so a fresh UUID keeps calls from replacing each
    // other's connection.
    const QString name = QStringLiteral("postgres-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant result;
    bool done = false;
    QString error;
    {
        // This block must end before removeDatabase(), which expects no QSqlDatabase or QSqlQuery
        // to be using the connection any more. The inner block likewise destroys the query before
        // close().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(host());
        db.setPort(m_port);
        db.setDatabaseName(database);
        db.setUserName(user());
        db.setConnectOptions(QStringLiteral("sslmode=disable;connect_timeout=5"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            {
                QSqlQuery query(db);
                // A statement with no values runs as it is: PostgreSQL prepares no CREATE or DROP.
                if (values.isEmpty()) {
                    done = query.exec(sql);
                } else if (query.prepare(sql)) {
                    // Values fill the placeholders in list order. If prepare() fails, done stays
                    // false and the query's error is reported.
                    for (const QVariant &value : values)
                        query.addBindValue(value);
                    done = query.exec();
                }
                if (!done)
                    error = query.lastError().text();
                else if (wantScalar && query.next())
                    result = query.value(0);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Thrown only after the connection is removed, so a failed statement leaves none registered.
    if (!done)
        fail(QStringLiteral("%1 on database %2: %3").arg(sql, database, error));
    return result;
}
