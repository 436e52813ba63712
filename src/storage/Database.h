#pragma once

#include "storage/Places.h"
#include "storage/ServerConnection.h"
#include "storage/SqlDialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The connection "Database1". In the folder mode: the stock table file of the database folder as
// the main database, the invoice tables of the same folder and the working table beside the
// executable attached to it. In the server mode: the three tables on a PostgreSQL server, and the
// working table on a second, local connection of its own (workingTable()), as it belongs to this
// workstation alone. This is the one place that knows the engines: file handling, locking, the
// server's errors; the pieces of statements that differ are the dialect's.
class Database {
public:
    // How long a statement waits for another workstation's lock before it fails.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{15000};

    explicit Database(QString connectionName = QStringLiteral("Database1"),
                      std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the three tables of places.databaseFolder() and the working table; a missing or
    // foreign table file, or one that lacks a column of its table, ends with a Failure naming the file.
    void connect(const Places &places);
    // Opens a copy of the stock table file read-only, as this connection's only table: statements
    // read it as ZarvoBase, and nothing can write it. A missing or foreign file, or one that lacks
    // a column of the stock table, ends with a Failure naming the file.
    void connectToStockCopy(const QString &path);
    // Connects to the tables on a server, and to the working table file beside the executable on a
    // local connection of its own. An unreachable server, one that lacks a table, or a missing
    // working table file ends with a Failure naming the server or the file.
    void connectToServer(const ServerConnection &server, const QString &workingTablePath);
    // Opens the working table file alone (the server mode's local connection).
    void connectToWorkingTable(const QString &path);
    // Connects to a server without looking for the program's tables, for the command that makes
    // them (zarvo --server-setup); there is no working table. An unreachable server ends with a
    // Failure naming it.
    void connectToServerToSetUp(const ServerConnection &server);

    // What a check of a server found: it cannot be reached, it lacks the program's tables, or it
    // is ready; the message says which, naming the server.
    struct ServerCheck {
        enum class Result { Unreachable, NoTables, Ready };
        Result result = Result::Unreachable;
        QString message;
    };
    static ServerCheck checkServer(const ServerConnection &server);

    // The way this connection was made, to make another one alike (with the same busy timeout):
    // reads on another thread have a connection of their own. Empty when not connected. Calling it
    // fails as making this one would.
    using ConnectWay = std::function<void(Database &)>;
    ConnectWay connectWay() const;
    // Stops the statement this connection is running now, from any thread; nothing when none runs.
    // Made on the connection's own thread; valid until the connection is made again.
    std::function<void()> interrupter() const;

    // Another connection to the same server found it gone: on a server, this one connects again
    // before its next statement, rather than fail once more first.
    void markConnectionLost() const;

    void disconnect();
    bool isConnected() const;
    const SqlDialect &dialect() const { return m_dialect; }
    bool isServer() const { return m_dialect.isServer(); }
    // The server as messages name it; empty in the folder mode.
    const QString &serverName() const { return m_serverName; }
    // The connection of the working table: this one in the folder mode, where the working table is
    // attached, the local one in the server mode.
    Database &workingTable() { return m_workingTable ? *m_workingTable : *this; }
    QSqlDatabase connection() const;
    const QString &folder() const { return m_folder; }
    // Takes effect at once on an open connection, and on every later one.
    void setBusyTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds busyTimeout() const { return m_busyTimeout; }

    // A query on this connection. A failure of prepare or exec, or a read that stops on an error
    // before the last row (checkRowsRead), becomes a Failure with a Russian message that names the
    // table files of the statement and the cause: busy, read-only, damaged, or the engine's words.
    QSqlQuery prepare(const QString &statement) const;
    static void exec(QSqlQuery &query);
    // After reading rows with next(): a read error is not the end of the rows.
    static void checkRowsRead(const QSqlQuery &query);
    // Runs a statement of the program's own that binds no value as it is, unprepared: a server
    // prepares no CREATE, ALTER or SET. A failure is a Failure as for every statement.
    void runUnprepared(const QString &statement);
    // A prepared query the connection keeps for reuse, so that a statement run again and again
    // (a list re-read page by page) is prepared once. It is kept for the statement and the
    // placeholder names the caller binds, all of them at every use; the others stay empty.
    // The caller finishes the query (QSqlQuery::finish) when done, so no read lock outlives
    // its use. The kept queries go with the connection.
    std::shared_ptr<QSqlQuery> reusable(const QString &statement, const QStringList &boundNames) const;

    // The writing transaction. In the folder mode it takes the write lock at its start, so two
    // workstations posting at once wait for each other instead of interleaving. On a server each
    // statement reads what is committed when it starts (read committed): a writer locks the rows it
    // changes (SqlDialect::forUpdate) and reads them again under the lock, so a workstation that
    // waited for another goes on with the rows as the other left them, instead of failing. A
    // deadlock or a serialization failure the server reports anyway is a Conflict, to be tried again.
    void beginWrite();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Runs work in a writing transaction and commits it; a Conflict is tried again a few times
    // (after a short, growing pause) before it is reported. Any other failure rolls back and ends it.
    void write(const std::function<void()> &work);
    // Inside a writing transaction that changes the stock table: on a server, stamps the server's
    // day of the table's last change, which names the daily copy. The folder mode has the file's date.
    void stockTableChanged();

private:
    // Opens the file as the main database, with the text functions; extraOptions go to the driver.
    void open(const QString &path, const QString &extraOptions);
    // Opens the server connection and checks its tables unless told not to; on a failure nothing
    // stays open.
    void openServer(const ServerConnection &server, bool checkTables = true);
    // A server connection that broke (the server restarted, the network failed) is made again
    // before the next statement, outside a transaction.
    void reconnectIfLost() const;
    bool connectionLost() const;
    // Checks that the file holds the table with the columns, and names the file in messages.
    void checkFile(const QString &path, const QString &schema, const QString &table, const QStringList &columns);
    void attach(const QString &path, const QString &schema);
    void checkTable(const QString &path, const QString &schema, const QString &table);
    void checkColumns(const QString &path, const QString &schema, const QString &table, const QStringList &required);
    void run(const QString &statement);

    QString m_connectionName;
    std::chrono::milliseconds m_busyTimeout;
    QString m_folder;
    SqlDialect m_dialect;
    std::optional<ServerConnection> m_server;
    QString m_serverName; // host:port as the connection reached it
    std::unique_ptr<Database> m_workingTable;
    // How this connection was made, for connectWay.
    std::function<void(Database &)> m_connectAgain;
    bool m_inTransaction = false;
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> m_reusable;
};

// Finishes a query however its use ends, so that it keeps no read lock on the tables.
class FinishedOnExit {
public:
    explicit FinishedOnExit(QSqlQuery &query) : m_query(query) {}
    ~FinishedOnExit() { m_query.finish(); }
    FinishedOnExit(const FinishedOnExit &) = delete;
    FinishedOnExit &operator=(const FinishedOnExit &) = delete;

private:
    QSqlQuery &m_query;
};

// Rolls back unless committed: a posting that throws leaves nothing behind.
class WriteTransaction {
public:
    explicit WriteTransaction(Database &database) : m_database(database) { m_database.beginWrite(); }
    ~WriteTransaction()
    {
        if (!m_done) {
            try {
                m_database.rollback();
            } catch (...) {
                // The connection is gone; the engine rolls back on its own when the file is reopened.
            }
        }
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;
    void commit()
    {
        m_database.commit();
        m_done = true;
    }

private:
    Database &m_database;
    bool m_done = false;
};
