#pragma once

#include "storage/Places.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

// The connection "Database1": the stock table file of the database folder as the main database,
// the invoice tables of the same folder and the working table beside the executable attached to it.
// This is the one place that knows the table engine (SQLite): file handling, locking, paging.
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
    void disconnect();
    bool isConnected() const;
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
    // A prepared query the connection keeps for reuse, so that a statement run again and again
    // (a list re-read page by page) is prepared once. It is kept for the statement and the
    // placeholder names the caller binds, all of them at every use; the others stay empty.
    // The caller finishes the query (QSqlQuery::finish) when done, so no read lock outlives
    // its use. The kept queries go with the connection.
    std::shared_ptr<QSqlQuery> reusable(const QString &statement, const QStringList &boundNames) const;

    // The one writing transaction of the program. It takes the write lock at its start, so two
    // workstations posting at once wait for each other instead of interleaving.
    void beginWrite();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Pieces of statements that differ between engines.
    static QString quoteIdentifier(const QString &name);
    static QString pageClause(const QString &limitParameter, const QString &offsetParameter);
    // Texts as Russian users compare them, through the functions the connection is given: the
    // key of a text's dictionary order (for sorting; other values are left as they are), and
    // whether a text holds another, letter case ignored (Cyrillic as Latin) or as written.
    static QString sortKeyExpression(const QString &expression);
    static QString containsCondition(const QString &text, const QString &part, Qt::CaseSensitivity sensitivity);

private:
    // Opens the file as the main database, with the text functions; extraOptions go to the driver.
    void open(const QString &path, const QString &extraOptions);
    // Checks that the file holds the table with the columns, and names the file in messages.
    void checkFile(const QString &path, const QString &schema, const QString &table, const QStringList &columns);
    void attach(const QString &path, const QString &schema);
    void checkTable(const QString &path, const QString &schema, const QString &table);
    void checkColumns(const QString &path, const QString &schema, const QString &table, const QStringList &required);
    void run(const QString &statement);

    QString m_connectionName;
    std::chrono::milliseconds m_busyTimeout;
    QString m_folder;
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
