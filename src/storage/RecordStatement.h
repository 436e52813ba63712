#pragma once

#include "storage/SqlDialect.h"
#include "storage/TextFunctions.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

class Database;
class QSqlQuery;

// One condition of a record set's filter; the value is always bound, never spliced.
// Contains: the field's text holds the value's text, letter case ignored (Cyrillic as Latin);
// ContainsMatchingCase: the same with letter case as typed.
struct Condition {
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains, ContainsMatchingCase };
    QString field;
    Op op = Op::Equal;
    QVariant value;

    friend bool operator==(const Condition &, const Condition &) = default;
};

// A filter expression: the conjunction (AND) of its conditions; empty lists every row.
using Filter = QList<Condition>;

// What a record set asks of its tables: a statement with named parameters, the filter and the sort
// its rows are shown with, and the columns the statement selects; and the SQL texts built from them,
// every value in them a placeholder bound to it. The rows shown are
// SELECT * FROM (<statement>) WHERE <filter> ORDER BY <sort>.
class RecordStatement {
public:
    // Placeholder (with its colon) and value.
    using Bindings = QList<std::pair<QString, QVariant>>;

    // The owner is the record set's name, which the messages of failures give.
    explicit RecordStatement(QString owner);

    // A new statement has columns of its own: they are described again.
    void setText(const QString &statement);
    const QString &text() const { return m_text; }
    // Named parameters, written without the colon.
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const { return m_parameters.value(name); }
    void clearParameters();

    void setFilter(const Filter &filter);
    const Filter &filter() const { return m_filter; }

    void setSort(const QString &field, Qt::SortOrder order);
    // The field that breaks ties in the sort order (see RecordSet::setKeyField).
    void setKeyField(const QString &field) { m_keyField = field; }
    const QString &keyField() const { return m_keyField; }
    void clearSort();
    const QString &sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Adds the calculated field Summa = Kol × Price (empty values read as 0) to the columns.
    void setCalculatedSumma(bool on);

    // The columns: the statement's, then Summa when it is calculated. They are read from the
    // database by describe(), and read again only when the statement (or Summa) has changed.
    bool isDescribed() const { return !m_fields.isEmpty(); }
    void describe(const Database &database);
    const SqlDialect &dialect() const { return m_dialect; }
    void forgetColumns();
    const QStringList &fields() const { return m_fields; }
    // Of the columns, those the statement selects (Summa follows them).
    int statementColumns() const { return m_statementColumns; }
    int fieldIndex(const QString &field) const; // letter case ignored; -1 when absent

    // The number of the rows shown.
    QString countText() const;
    // A page of the rows shown, all columns of the statement, from pageValues().
    QString pageText() const;
    // The same page counted from the last row shown, the rows in the reverse order: a page near
    // the end of a long list is read without stepping over all the rows before it. Empty when the
    // order cannot be reversed (a grouped list in the order its file gives it).
    QString pageTextFromEnd() const;
    // The keys of the rows shown, in the order shown: empty when the statement has no key field.
    QString keysText() const;
    // The rows shown among those of the given keys (as many placeholders as a page holds rows),
    // in no order, and the bindings of the keys (missing ones bound as none).
    QString rowsOfKeysText(int count) const;
    static Bindings keyValues(const QVector<qint64> &keys, int count);
    // The sum of a field (or of Summa) over the rows shown.
    QString sumText(const QString &field) const;
    // The sums of the fields (Summa too) over the rows shown, in one row.
    QString sumsText(const QStringList &fields) const;
    // The number of the rows shown, then those sums, in one row.
    QString countAndSumsText(const QStringList &fields) const;
    // Whether the rows shown are chosen among the table's (a filter, or a condition of the
    // statement): counting them then walks them, where a whole table is counted from its size.
    bool isSelective() const;
    // Whether the statement itself chooses rows (a WHERE of its own).
    bool hasConditionOfItsOwn() const;
    // The given fields (Summa too) of the rows shown, in the order shown.
    QString rowsText(const QStringList &fields) const;

    // The paging of a query that ends in pageClause(): `count` rows from the `offset`-th on.
    static QString pageClause();
    static Bindings pageValues(int count, int offset);

    // The parts of the texts above, for queries built on them: " WHERE <filter>" (empty without a
    // filter), " ORDER BY <sort>" (empty without a sort), and a filter's conditions joined by AND,
    // each value a placeholder of the prefix and its position, bound by bindConditions().
    QString whereClause() const;
    QString orderClause(bool reversed = false) const;
    QString conditionsText(const Filter &filter, const QString &prefix) const;
    static void bindConditions(Bindings &bound, const Filter &filter, const QString &prefix, const QString &sql);

    // The statement's parameters and the filter's values that sql uses, by placeholder.
    Bindings bindings(const QString &sql) const;
    void bindAll(QSqlQuery &query, const QString &sql) const;
    // Runs a query of the rows (a reused one of the connection) with the bindings and extra, and
    // hands it to read.
    void select(const Database &database, const QString &sql, const Bindings &extra,
                const std::function<void(QSqlQuery &)> &read) const;

private:
    QString selection() const;
    // The order of the rows when no sort is chosen: the order the tables keep them in.
    QString storedOrderClause(bool reversed) const;
    QString columnExpression(const QString &field) const;
    // The rows shown with the given columns, in the order shown (without paging).
    QString orderedRows(const QString &columns) const;
    // Of the statement's columns, the one of the sort when its rows are walked value by value
    // (see rankedColumns); -1 when they are sorted.
    int rankedSortColumn() const;
    // The text of a value the engine computes: every value of the column in the statement's rows,
    // once each, as a zarvo_value_list, found by seeking the column's index from value to value.
    QString distinctValues(const QString &column) const;
    // Whether a column's rows may be walked value by value in dictionary order: a text column of a
    // table file with an index of its own and few values (found within a bound of the engine's work).
    bool walksByValue(const Database &database, int column) const;

    QString m_owner;
    SqlDialect m_dialect; // of the connection the columns were described on
    QString m_text;
    QMap<QString, QVariant> m_parameters;
    Filter m_filter;
    QString m_sortField;
    QString m_keyField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_calculatedSumma = false;

    QStringList m_fields;      // the statement's columns, then Summa when calculated
    QList<bool> m_textColumns; // of the statement's columns: declared as text (sorted as Russian texts)
    // Of the statement's columns: the table column each comes from, and whether its rows may be
    // walked value by value in dictionary order (walksByValue).
    std::vector<std::optional<TextFunctions::ColumnOrigin>> m_origins;
    QList<bool> m_rankedColumns;
    int m_statementColumns = 0;
};
