#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

class Database;

// One statement on a connection outside any record set: prepared once, then run as often as
// needed with the values bound anew. Values are always bound, never spliced into the text.
// A failure of prepare or run is a Failure naming the table files, as for every query.
class Statement {
public:
    Statement(const Database &database, const QString &sql);

    // Binds a value to a named parameter written without its colon: bind("TID", 5) for ":TID".
    Statement &bind(const QString &name, const QVariant &value);
    // Binds a text about to be written, after the check of every text the tables take
    // (Values::checkStoredText): a text they cannot hold is a Failure and nothing is run.
    Statement &bindWritten(const QString &name, const QString &text);

    // Runs the statement; for a selection, stands on its first row and returns whether there is one.
    bool run();
    // The next row of a selection run; false after the last. A read that breaks off on an error is
    // a Failure, never taken for the end of the rows.
    bool next();
    // The rows the last run of an INSERT, UPDATE or DELETE changed.
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QVariant value(int column) const { return m_query.value(column); }
    QVariant lastInsertId() const { return m_query.lastInsertId(); }
    // After the run of an INSERT written with SqlDialect::insertReturningKey: the key the table
    // gave the new row, on either engine.
    QVariant insertedKey() const { return m_query.isSelect() ? m_query.value(0) : m_query.lastInsertId(); }
    // Ends the reading of a selection, so that no read lock outlives its use.
    void finish() { m_query.finish(); }

private:
    QSqlQuery m_query;
};
