#pragma once

#include "storage/RecordPages.h"
#include "storage/RecordStatement.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

class BackgroundReads;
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

    // Progressive reading, for the lists a window shows: an opening returns at once, and its first
    // page, its row count and its figures are read on the background connection, each announced
    // when it arrives (firstPageRead, rowCountRead, figuresRead); pages a view asks for later are
    // read there too. What a handler asks for (rowCount, value, last...) is still answered at
    // once: it waits for what it needs, reading it here when the background has not. Null: every
    // read is made here, when asked for.
    void setBackgroundReads(BackgroundReads *reads);
    bool isProgressive() const { return !m_background.isNull(); }
    // Whether the list is on the screen now (a grid that shows it is visible): its first page is
    // then read before the counts and sums of every list, and before the first pages of lists not
    // on the screen (a drop-down's list, or a grid of another tab). None: never on the screen.
    void setOnScreen(std::function<bool()> onScreen) { m_onScreen = std::move(onScreen); }
    // The sums the footer shows, read with every opening.
    void setFigures(const QStringList &sumFields) { m_figureFields = sumFields; }
    // A sum of the figures as far as it is known: read here for a record set that reads
    // everything here, read in the background (none until it arrives) for a progressive one.
    std::optional<double> figure(const QString &field);
    // Sums here the figures the background has not brought yet (announced by figuresRead).
    void waitForFigures() const;

    void open();
    void close();
    void refresh();
    bool isOpen() const { return m_open; }

    // The number of rows, waiting for it when it is still being counted in the background.
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // Whether the rows are counted and the first page read: nothing a handler asks for waits.
    bool isSettled() const { return !m_open || (m_countKnown && m_firstPageKnown); }
    // Waits for the row count and the first page, reading them here if the background has not
    // (what arrives is announced as from the background). A failed read throws its Failure.
    void settle() const;
    // The rows a view shows now: all when counted, else those of the first page once read. Never waits.
    int shownRowCount() const;
    // A value for a view: a progressive record set answers from the pages it keeps and asks the
    // background for a missing page (pending is then set; rowsRead follows); any other reads here.
    QVariant cachedValueAt(int row, int column, bool *pending = nullptr);
    // Background reads a view waits for: the first page, or a page it asked for.
    bool isBusy() const { return m_busy; }
    const QStringList &fieldNames() const { return m_statement.fields(); }
    int fieldIndex(const QString &field) const; // letter case ignored; -1 when absent

    // -1 when there is no current row: also while a progressive record set's first page is being
    // read (waitForFirstPage waits for it).
    int currentRow() const { return m_currentRow; }
    bool hasCurrentRow() const { return m_currentRow >= 0; }
    bool hasFirstPage() const { return !m_open || m_firstPageKnown; }
    // Reads the first page here when the background has not brought it yet.
    void waitForFirstPage() const;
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
    // A read that no handler reports failed: behind a view, in the background, or when following
    // the master.
    void readFailed(const QString &message);
    // Of a progressive record set: the first page has come (the current row follows), the rows are
    // counted, the figures are summed, rows a view waited for have come.
    void firstPageRead();
    void rowCountRead(int count);
    void figuresRead();
    void rowsRead(int first, int last);
    void busyChanged(bool busy);

private:
    // Up to `count` rows shown from the `offset`-th on, Summa calculated.
    QVector<RecordPages::Row> readRows(int offset, int count) const;
    // The statement and paging values that read `count` rows from the `offset`-th on: counted from
    // the end, the rows then in the reverse order, for a page in the second half of counted rows.
    // Once the keys of a sorted list are read, a page is read by the keys of its rows, wherever it
    // lies: no read steps over the rows before it.
    struct PageRead {
        QString sql;
        RecordStatement::Bindings paging;
        bool fromEnd = false;
        QVector<qint64> keys; // of a read by keys: the rows' keys in the order shown
    };
    PageRead pageRead(int offset, int count) const;
    // The rows a page read gave, in the order shown.
    QVector<RecordPages::Row> pageRows(const PageRead &read, QVector<RecordPages::Row> rows) const;
    void takeKeys(const QVector<qint64> &keys);
    // A row as the statement gives it, with Summa calculated.
    RecordPages::Row completed(RecordPages::Row row) const;
    void followMaster();
    void refreshForMaster();
    // Whether the master's current row is not known here yet: the master is closed, or its row is
    // still being read in the background. The detail then shows no rows, and reads none.
    bool masterRowPending() const;

    void openInBackground();
    // No rows kept or asked for; known: none to come (closed, or open with none), else all to come.
    void forgetRows(bool known);
    void submit(int key, const QString &sql, const RecordStatement::Bindings &extra,
                void (RecordSet::*arrived)(const QVector<QVector<QVariant>> &));
    void takeFirstPage(const QVector<QVector<QVariant>> &rows);
    void takeCount(const QVector<QVector<QVariant>> &rows);
    void takeFigures(const QVector<QVector<QVariant>> &rows);
    void takeCountAndFigures(const QVector<QVector<QVariant>> &rows);
    // Runs work that reads outside a handler (following the master, taking a background answer):
    // what fails is a failed read, reported by readFailed, never an exception out of the event loop.
    void reportingFailures(const std::function<void()> &work);
    // The rows of a statement of the record set read here, on its own connection.
    QVector<QVector<QVariant>> readHere(const QString &sql, const RecordStatement::Bindings &extra = {}) const;
    void askForPage(int index);
    void moveWhenCounted();
    void updateBusy();
    // The rows known to be there: all when counted, else those of the first page.
    int knownRows() const { return shownRowCount(); }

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

    QPointer<BackgroundReads> m_background;
    bool m_countKnown = true;
    bool m_firstPageKnown = true;
    int m_firstPageRows = 0; // the rows the first page held when it came
    bool m_busy = false;
    bool m_countWithFigures = false;
    std::function<bool()> m_onScreen; // the figures are read with the count, by one statement
    bool m_lastWhenCounted = false;   // last() asked for before the rows were counted
    bool m_waitingForMaster = false;  // a detail whose master's current row is still being read
    QStringList m_figureFields;
    QHash<QString, double> m_knownFigures;
    std::deque<int> m_pagesAsked; // pages asked of the background, oldest first
    QVector<qint64> m_keys;       // of a sorted list, once read: the keys of its rows in order
};
