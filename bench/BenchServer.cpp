#include "BenchServer.h"

#include "BenchWindow.h"
#include "PostgresServer.h"
#include "storage/Schema.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <charconv>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

PgConnection::PgConnection(const QString &connectionString) : m_connection(PQconnectdb(connectionString.toUtf8().constData()))
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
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
    return std::atoi(PQcmdTuples(m_result.get()));
}

PgConnection::Value PgConnection::number(double value)
{
    // The shortest text that reads back as the same double.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

PgConnection::Result PgConnection::exec(const char *sql, const std::vector<Value> &values)
{
    std::vector<const char *> texts;
    texts.reserve(values.size());
    for (const Value &value : values)
        texts.push_back(value ? value->c_str() : nullptr);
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
    filledDatabases().clear();
    runServer().reset();
}

void makeServerTables(PostgresServer &server, const QString &database)
{
    for (const QString &statement : Schema::serverStatements())
        server.execute(database, statement);
}

namespace {

struct CopiedTable {
    const char *name;
    QStringList columns;
    const char *key;
};

// Rows a multi-row INSERT carries: well below the server's limit of 65,535 values a statement.
constexpr int rowsPerInsert = 500;

PgConnection::Value boundValue(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double: return PgConnection::number(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int: return PgConnection::integer(value.toLongLong());
    default: return PgConnection::text(value.toString());
    }
}

std::string insertOf(const CopiedTable &table, int rows)
{
    std::string sql =
        "INSERT INTO " + std::string(table.name) + " (" + table.columns.join(QStringLiteral(", ")).toStdString() + ") VALUES ";
    int placeholder = 0;
    for (int row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ", (";
        for (int column = 0; column < table.columns.size(); ++column)
            sql += (column == 0 ? "$" : ", $") + std::to_string(++placeholder);
        sql += ')';
    }
    return sql;
}

void copyTable(PgConnection &server, const QSqlDatabase &folder, const CopiedTable &table)
{
    QSqlQuery query(folder);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(table.columns.join(QStringLiteral(", ")), QString::fromLatin1(table.name), QString::fromLatin1(table.key))))
        throw std::runtime_error(query.lastError().text().toStdString());
    const std::string fullInsert = insertOf(table, rowsPerInsert);
    std::vector<PgConnection::Value> values;
    int rows = 0;
    auto flush = [&] {
        if (rows > 0)
            server.exec(rows == rowsPerInsert ? fullInsert : insertOf(table, rows), values);
        values.clear();
        rows = 0;
    };
    while (query.next()) {
        for (int column = 0; column < table.columns.size(); ++column)
            values.push_back(boundValue(query.value(column)));
        if (++rows == rowsPerInsert)
            flush();
    }
    if (query.lastError().isValid())
        throw std::runtime_error(query.lastError().text().toStdString());
    flush();
    // The next key the table gives follows the largest key copied.
    // The server keeps the unquoted names of the tables in lower case.
    const std::string tableName = QString::fromLatin1(table.name).toLower().toStdString();
    const std::string keyName = QString::fromLatin1(table.key).toLower().toStdString();
    server.exec("SELECT setval(pg_get_serial_sequence('" + tableName + "', '" + keyName + "'), COALESCE(MAX(" + keyName
                + "), 0) + 1, false) FROM " + tableName);
}

} // namespace

void copyFolderToServer(const QString &folder, const QString &connectionString)
{
    const QStringList goods{QStringLiteral("Name"),    QStringLiteral("Grup"),  QStringLiteral("Podgroup"),
                            QStringLiteral("Artikul"), QStringLiteral("Firma"), QStringLiteral("Strana"),
                            QStringLiteral("Kol"),     QStringLiteral("Price")};
    const CopiedTable tables[] = {
        {"ZarvoBase", QStringList{QStringLiteral("ID")} + goods + QStringList{QStringLiteral("Data")}, "ID"},
        {"Invoice1",
         {QStringLiteral("Code"), QStringLiteral("Chislo"), QStringLiteral("Sender"), QStringLiteral("Recipien"),
          QStringLiteral("Summa")},
         "Code"},
        {"Invoice2", QStringList{QStringLiteral("ID"), QStringLiteral("Sootv")} + goods, "ID"},
    };
    PgConnection server(connectionString);
    const QString name = QStringLiteral("bench-copy");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("Data/ZarvoBase.DB")));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        {
            QSqlQuery attach(db);
            for (const char *file : {"Invoice1", "Invoice2"}) {
                attach.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QString::fromLatin1(file)));
                attach.addBindValue(QDir(folder).filePath(QStringLiteral("Data/%1.DB").arg(QString::fromLatin1(file))));
                if (!attach.exec())
                    throw std::runtime_error(attach.lastError().text().toStdString());
            }
        }
        server.exec("BEGIN");
        for (const CopiedTable &table : tables)
            copyTable(server, db, table);
        server.exec("COMMIT");
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    server.exec("ANALYZE");
}

QString benchServerDatabase(const BenchSize &size)
{
    QString &connection = filledDatabases()[{size.stockRecords, size.headers, size.lines}];
    if (connection.isEmpty()) {
        PostgresServer &server = benchServer();
        const QString database = server.createDatabase();
        makeServerTables(server, database);
        const QString filled = server.connectionString(database);
        copyFolderToServer(benchFolder(size), filled);
        connection = filled;
    }
    return connection;
}
