#pragma once

#include "storage/RecordPages.h"
#include "storage/RecordStatement.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class QSqlQuery;

// A named record set: a statement with named parameters, a filter that survives reopening,
// an optional sort field, a current row and the calculated Summa. Rows are read page by page
// when asked for, so a record set over 100,000 rows opens without reading them all.
//
// The rows shown are SELECT * FROM (<statement>) WHERE <filter> ORDER BY <sort>: the record set
// composes that statement (RecordStatement), the pages of rows read (RecordPages) and the search
// of the tables (RecordSearch).
class RecordSet : public QObject {
    Q_OBJECT
public:
    RecordSet(Database &database, QString name, QObject *parent = nullptr);
    ~RecordSet() override;

    const QString &name() const { return m_name; }
    // The connection the record set reads: the one it was given, or, for a record set of the
    // working table, that connection's connection of the working table (a local one in the server mode).
    Database &database() const;
    void setOnWorkingTable(bool on) { m_onWorkingTable = on; }
    // Moves the record set to another connection (closing it first): the backup view reads each
    // copy on a connection of its own.
    void setDatabase(Database &database);

    void setStatement(const QString &statement);
    const QString &statement() const { return m_statement.text(); }
    // Named parameters, written without the colon: setParameter("Code", 5) for ":Code".
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const { return m_statement.parameter(name); }
    void clearParameters();

    void setFilter(const Filter &filter);
    void clearFilter() { setFilter({}); }
    const Filter &filter() const { return m_statement.filter(); }

    void setSort(const QString &field, Qt::SortOrder order);
    // A field that is unique in every row (the table's key): rows equal in the sort field are
    // ordered by it alone. Without one every column breaks the tie, which sorts more slowly.
    void setKeyField(const QString &field) { m_statement.setKeyField(field); }
    void clearSort();
    const QString &sortField() const { return m_statement.sortField(); }
    Qt::SortOrder sortOrder() const { return m_statement.sortOrder(); }

    // Adds the calculated field Summa = Kol × Price (empty values read as 0) to every row.
    void setCalculatedSumma(bool on);

    // Makes this record set the detail of master: the parameter takes masterField of the master's
    // current row (empty when it has none) and the statement is run again whenever that row changes.
    // Such a run happens while another control handles its event, so a failure of it closes this
    // record set and is reported by readFailed; the next change of the master's row reads again.
    void setMaster(RecordSet *master, const QString &masterField, const QString &parameter);

    void open();
    void close();
    void refresh();
    bool isOpen() const { return m_open; }

    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    const QStringList &fieldNames() const { return m_statement.fields(); }
    int fieldIndex(const QString &field) const; // letter case ignored; -1 when absent

    int currentRow() const { return m_currentRow; } // -1 when there is no current row
    bool hasCurrentRow() const { return m_currentRow >= 0; }
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int row);

    // A row's values are read with its page. A read that fails throws a Failure; rows of pages
    // read before stay readable.
    QVariant value(const QString &field) const; // of the current row; empty when none
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString &field) const;
    QString text(const QString &field) const { return value(field).toString(); }

    // The sum of a field (or of Summa) over every row of the selection, by one query.
    double sum(const QString &field) const;

    // A failed read starts an episode that lasts until the record set is opened again or a
    // handler reads a page anew. Meanwhile views, which must not wait for the same lock at every
    // cell they paint, find the rows of pages not read yet unavailable.
    bool rowAvailable(int row) const;
    // A read behind a view failed: readFailed is emitted once in an episode.
    void reportReadFailure(const QString &message);

    // The number of the first row from fromRow on, in the order shown, that one of the filters
    // accepts (all of its conditions), among the rows the filter in force leaves; -1 when none.
    // Read afresh from the tables; a failed read ends with a Failure.
    int findRow(const QList<Filter> &anyOf, int fromRow) const;

    // The given fields (Summa too) of every row shown, in the order shown, read afresh by one
    // query on the connection with the filter's values bound: prepared, not yet run. The caller
    // runs it, reads it to its end and checks its error after the last row.
    QSqlQuery rowsQuery(const QStringList &fields) const;

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);
    // A read that no handler reports failed: behind a view, or when following the master.
    void readFailed(const QString &message);

private:
    // Up to `count` rows shown from the `offset`-th on, Summa calculated.
    QVector<RecordPages::Row> readRows(int offset, int count) const;
    void followMaster();
    void refreshForMaster();

    Database *m_database;
    bool m_onWorkingTable = false;
    QString m_name;
    RecordStatement m_statement;

    RecordSet *m_master = nullptr;
    QString m_masterField;
    QString m_masterParameter;
    bool m_reopenWithMaster = false; // a detail closed by a failed opening: the master's next row opens it

    bool m_open = false;
    int m_rowCount = 0;
    int m_currentRow = -1;
    mutable RecordPages m_pages;
};
