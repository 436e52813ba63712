/*
 * Gives benchmarks PostgreSQL databases to measure and a thin libpq connection to query them. One
 * server is started on first use and shared by the run. A database is created on it, filled from a
 * program folder and analyzed, and its connection string is remembered by size, so later requests
 * for that size skip the copying.
 */
#include "BenchServer.h"

#include "BenchWindow.h"
#include "PostgresServer.h"
#include "server/ServerSetup.h"
#include "storage/ServerConnection.h"

#include <QDir>

#include <charconv>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

PgConnection::PgConnection(const QString &connectionString) : m_connection(PQconnectdb(connectionString.toUtf8().constData()))
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // The message is copied first because its text belongs to the connection. PQfinish must be
        // called here: the destructor does not run when a constructor throws.
        const std::string message = PQerrorMessage(m_connection);
        PQfinish(m_connection);
        throw std::runtime_error("cannot connect to the server: " + message);
    }
}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

double PgConnection::Result::number(int row, int column) const
{
    return std::strtod(text(row, column), nullptr);
}

long long PgConnection::Result::integer(int row, int column) const
{
    return std::strtoll(text(row, column), nullptr, 10);
}

int PgConnection::Result::rowsAffected() const
{
    // A statement that reports no row count gives an empty text, which reads as 0.
    return std::atoi(PQcmdTuples(m_result.get()));
}

PgConnection::Value PgConnection::number(double value)
{
    // The shortest text that reads back as the same double.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer bounds the text: 0.1 becomes the
    // three characters "0.1".
    return std::string(buffer, end);
}

PgConnection::Result PgConnection::exec(const char *sql, const std::vector<Value> &values)
{
    std::vector<const char *> texts;
    texts.reserve(values.size());
    for (const Value &value : values)
        texts.push_back(value ? value->c_str() : nullptr);
    // The pointers borrow the buffers of values, which outlive this blocking call. Result owns the
    // handle before the status is checked, so the throw below frees it too.
    Result result(PQexecParams(m_connection, sql, int(texts.size()), nullptr, texts.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.handle());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(PQerrorMessage(m_connection)) + " in: " + sql);
    return result;
}

namespace {

std::unique_ptr<PostgresServer> &runServer()
{
    static std::unique_ptr<PostgresServer> server;
    return server;
}

// The connection strings of the filled databases by size.
std::map<std::tuple<int, int, int>, QString> &filledDatabases()
{
    static std::map<std::tuple<int, int, int>, QString> databases;
    return databases;
}

} // namespace

PostgresServer &benchServer()
{
    std::unique_ptr<PostgresServer> &server = runServer();
    if (!server)
        server = std::make_unique<PostgresServer>();
    return *server;
}

void stopBenchServer()
{
    // The strings name databases of the server being stopped; forgetting them makes a later
    // request fill a new one.
    filledDatabases().clear();
    runServer().reset();
}

QString setUpServerDatabase(const QString &programFolder)
{
    PostgresServer &server = benchServer();
    const QString connection = server.connectionString(server.createDatabase());
    ServerSetup(ServerConnection::parse(connection), QDir(programFolder).filePath(QStringLiteral("Data")))
        .run([](const QString &) {});
    // The planner's statistics of the copied rows, before any statement is measured.
    PgConnection(connection).exec("ANALYZE");
    return connection;
}

QString benchServerDatabase(const BenchSize &size)
{
    // A new size gets an empty string here. If the setup throws, it stays empty and the next call
    // tries again.
    QString &connection = filledDatabases()[{size.stockRecords, size.headers, size.lines}];
    if (connection.isEmpty())
        connection = setUpServerDatabase(benchFolder(size));
    return connection;
}
