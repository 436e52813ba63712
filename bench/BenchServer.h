#pragma once

#include "BenchData.h"

#include <QString>

#include <libpq-fe.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PostgresServer;

// A connection of libpq's own to a server, beside the program's: statements are sent as they are
// written, with their values bound as texts ($1, $2, …) by PQexecParams. A failure throws
// std::runtime_error with the server's words.
class PgConnection {
public:
    explicit PgConnection(const QString &connectionString);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // The rows of one statement; freed with it.
    class Result {
    public:
        explicit Result(PGresult *result) : m_result(result, PQclear) {}
        int rows() const { return PQntuples(m_result.get()); }
        int columns() const { return PQnfields(m_result.get()); }
        bool isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
        const char *text(int row, int column) const { return PQgetvalue(m_result.get(), row, column); }
        double number(int row, int column) const;
        long long integer(int row, int column) const;
        int rowsAffected() const;
        PGresult *handle() const { return m_result.get(); }

    private:
        std::unique_ptr<PGresult, void (*)(PGresult *)> m_result;
    };

    // A value bound to a placeholder; none binds NULL.
    using Value = std::optional<std::string>;
    Result exec(const char *sql, const std::vector<Value> &values = {});
    Result exec(const std::string &sql, const std::vector<Value> &values = {}) { return exec(sql.c_str(), values); }

    static Value text(const QString &value) { return value.toStdString(); }
    static Value number(double value);
    static Value integer(long long value) { return std::to_string(value); }

private:
    PGconn *m_connection = nullptr;
};

// The server of a benchmark run: started the first time it is asked for, stopped by
// stopBenchServer() (before the application goes: the server's tools are run as processes).
PostgresServer &benchServer();
void stopBenchServer();

// A new database on the server with the program's tables, filled with the rows of the program
// folder of this size that benchFolder() generates for the folder benchmarks; returns its libpq
// connection string. Every size is made once in a run.
QString benchServerDatabase(const BenchSize &size);

// A new database on the server set up from the table files of a program folder as
// "zarvo --server-setup" sets one up (the program's tables, every record copied with its key),
// with the planner's statistics gathered; returns its libpq connection string.
QString setUpServerDatabase(const QString &programFolder);
