#include "storage/RecordStatement.h"

#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Values.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString summaField = QStringLiteral("Summa");

QString operatorText(Condition::Op op)
{
    switch (op) {
    case Condition::Op::Equal: return QStringLiteral("=");
    case Condition::Op::NotEqual: return QStringLiteral("<>");
    case Condition::Op::Less: return QStringLiteral("<");
    case Condition::Op::LessOrEqual: return QStringLiteral("<=");
    case Condition::Op::Greater: return QStringLiteral(">");
    case Condition::Op::GreaterOrEqual: return QStringLiteral(">=");
    case Condition::Op::Contains:
    case Condition::Op::ContainsMatchingCase: break; // written as a condition of their own
    }
    return QStringLiteral("=");
}

bool isWordCharacter(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_');
}

// Whether the statement uses the placeholder :name, as a whole word (:Code, not :CodeOld).
bool mentionsParameter(const QString &sql, const QString &name)
{
    const QString placeholder = QLatin1Char(':') + name;
    const bool wordEnd = isWordCharacter(placeholder.back());
    for (qsizetype at = sql.indexOf(placeholder); at >= 0; at = sql.indexOf(placeholder, at + 1)) {
        const qsizetype next = at + placeholder.size();
        const bool wordFollows = next < sql.size() && isWordCharacter(sql.at(next));
        if (wordEnd != wordFollows)
            return true;
    }
    return false;
}

} // namespace

RecordStatement::RecordStatement(QString owner) : m_owner(std::move(owner)) {}

void RecordStatement::setText(const QString &statement)
{
    m_text = statement;
    forgetColumns();
}

void RecordStatement::setParameter(const QString &name, const QVariant &value)
{
    m_parameters.insert(name, value);
}

void RecordStatement::clearParameters()
{
    m_parameters.clear();
}

void RecordStatement::setFilter(const Filter &filter)
{
    m_filter = filter;
}

void RecordStatement::setSort(const QString &field, Qt::SortOrder order)
{
    m_sortField = field;
    m_sortOrder = order;
}

void RecordStatement::clearSort()
{
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
}

void RecordStatement::setCalculatedSumma(bool on)
{
    m_calculatedSumma = on;
    forgetColumns();
}

void RecordStatement::forgetColumns()
{
    m_fields.clear();
    m_statementColumns = 0;
}

void RecordStatement::describe(const Database &database)
{
    m_dialect = database.dialect();
    select(database, selection() + QStringLiteral(" WHERE 1=0"), {}, [this](QSqlQuery &query) {
        const QSqlRecord record = query.record();
        m_fields.clear();
        m_textColumns.clear();
        for (int i = 0; i < record.count(); ++i) {
            m_fields << SqlDialect::canonicalField(record.fieldName(i));
            m_textColumns << (record.field(i).metaType().id() == QMetaType::QString);
        }
    });
    m_statementColumns = int(m_fields.size());
    m_origins.clear();
    m_rankedColumns.clear();
    if (!m_dialect.isServer()) {
        m_origins = TextFunctions::columnOrigins(database.connection(), selection());
        // A statement with a condition of its own (the in-stock list) finds a column's values by
        // walking its rows, not its index: such a list is sorted instead.
        const bool ownCondition = hasConditionOfItsOwn();
        for (int column = 0; column < m_statementColumns; ++column)
            m_rankedColumns << (!ownCondition && walksByValue(database, column));
    }
    if (m_calculatedSumma && fieldIndex(summaField) < 0)
        m_fields << summaField;
}

int RecordStatement::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString RecordStatement::columnExpression(const QString &field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw Failure(QCoreApplication::translate("RecordSet", "Поле «%1» не найдено в наборе данных %2.").arg(field, m_owner));
    if (m_calculatedSumma && index >= m_statementColumns)
        return Values::summaExpression();
    return m_dialect.quoteIdentifier(m_fields.at(index));
}

QString RecordStatement::conditionsText(const Filter &filter, const QString &prefix) const
{
    QStringList conditions;
    for (int i = 0; i < filter.size(); ++i) {
        const Condition &condition = filter.at(i);
        const QString column = columnExpression(condition.field);
        const QString parameter = QLatin1Char(':') + prefix + QString::number(i);
        if (condition.value.isNull() && condition.op == Condition::Op::Equal)
            conditions << column + QStringLiteral(" IS NULL");
        else if (condition.value.isNull() && condition.op == Condition::Op::NotEqual)
            conditions << column + QStringLiteral(" IS NOT NULL");
        else if (condition.op == Condition::Op::Contains)
            conditions << m_dialect.containsCondition(column, parameter, true);
        else if (condition.op == Condition::Op::ContainsMatchingCase)
            conditions << m_dialect.containsCondition(column, parameter, false);
        else
            conditions << column + QLatin1Char(' ') + operatorText(condition.op) + QLatin1Char(' ') + parameter;
    }
    return conditions.join(QStringLiteral(" AND "));
}

void RecordStatement::bindConditions(Bindings &bound, const Filter &filter, const QString &prefix, const QString &sql)
{
    for (int i = 0; i < filter.size(); ++i) {
        const Condition &condition = filter.at(i);
        const QString name = prefix + QString::number(i);
        if (!mentionsParameter(sql, name))
            continue;
        const bool text = condition.op == Condition::Op::Contains || condition.op == Condition::Op::ContainsMatchingCase;
        bound.append({QLatin1Char(':') + name, text ? QVariant(condition.value.toString()) : condition.value});
    }
}

QString RecordStatement::whereClause() const
{
    return m_filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditionsText(m_filter, QStringLiteral("zf"));
}

QString RecordStatement::orderClause(bool reversed) const
{
    if (m_sortField.isEmpty())
        return storedOrderClause(reversed);
    const bool descending = (m_sortOrder == Qt::DescendingOrder) != reversed;
    const QString tieDirection = reversed ? QStringLiteral(" DESC") : QString();
    // Texts in Russian dictionary order, by a key computed once for each row.
    const int sortIndex = fieldIndex(m_sortField);
    const bool text = sortIndex >= 0 && sortIndex < m_statementColumns && m_textColumns.value(sortIndex);
    const QString column = columnExpression(m_sortField);
    QString clause = QStringLiteral(" ORDER BY ") + m_dialect.orderTerm(column, text, descending);
    // Rows equal in the sort field keep one order from page to page: the key field, or else every
    // column, breaks the tie. The columns are named, not numbered, so that a query listing other
    // columns orders alike.
    const int key = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    if (key >= 0 && key < m_statementColumns) {
        clause += QStringLiteral(", ") + m_dialect.quoteIdentifier(m_fields.at(key)) + tieDirection;
    } else {
        for (int column = 0; column < m_statementColumns; ++column)
            clause += QStringLiteral(", ") + m_dialect.quoteIdentifier(m_fields.at(column)) + tieDirection;
    }
    return clause;
}

namespace {

// Columns with more values than these are sorted: their index gives the rows of each value in
// runs too short to save much, and finding the values would cost more.
constexpr int mostRankedValues = 1000;
// The engine's steps finding them may take (each value is one seek of the index).
constexpr int rankedValuesSteps = 400'000;

} // namespace

bool RecordStatement::walksByValue(const Database &database, int column) const
{
    if (!m_textColumns.value(column) || column >= int(m_origins.size()) || !m_origins.at(column))
        return false;
    const TextFunctions::ColumnOrigin &origin = *m_origins.at(column);
    const QSqlDatabase connection = database.connection();
    QSqlQuery query(connection);
    // An index that starts with the column and holds every row.
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list(:table, :schema) AS l, "
                                 "pragma_index_info(l.name, :schema) AS i WHERE l.partial = 0 AND i.seqno = 0 "
                                 "AND i.name = :column COLLATE NOCASE"));
    query.bindValue(QStringLiteral(":table"), origin.table);
    query.bindValue(QStringLiteral(":schema"), origin.schema);
    query.bindValue(QStringLiteral(":column"), origin.column);
    if (!query.exec() || !query.next() || query.value(0).toInt() == 0)
        return false;
    query.finish();
    // Few values, and no two of them equal in dictionary order: rows of equal values are ordered by
    // their key across the values, which a walk value by value would not do.
    const QString name = m_dialect.quoteIdentifier(m_fields.at(column));
    const QString sql = QStringLiteral("WITH RECURSIVE zarvo_values(v) AS (SELECT MIN(%1) FROM (%2) AS zarvo_rows UNION ALL "
                                       "SELECT (SELECT MIN(%1) FROM (%2) AS zarvo_rows WHERE %1 > zarvo_values.v) FROM "
                                       "zarvo_values WHERE zarvo_values.v IS NOT NULL LIMIT %3) "
                                       "SELECT COUNT(v), COUNT(DISTINCT v COLLATE %4) FROM zarvo_values")
                            .arg(name, m_text)
                            .arg(mostRankedValues + 2)
                            .arg(QString::fromLatin1(TextFunctions::collationName));
    bool few = false;
    const bool finished = TextFunctions::finishesWithin(connection, rankedValuesSteps, [&] {
        if (!query.prepare(sql))
            return;
        bindAll(query, sql);
        if (query.exec() && query.next())
            few = query.value(0).toInt() <= mostRankedValues && query.value(0).toInt() == query.value(1).toInt();
        query.finish();
    });
    return finished && few;
}

int RecordStatement::rankedSortColumn() const
{
    if (m_sortField.isEmpty() || m_dialect.isServer())
        return -1;
    const int column = fieldIndex(m_sortField);
    const int key = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    if (column < 0 || column >= m_statementColumns || !m_rankedColumns.value(column) || key < 0 || key >= m_statementColumns
        || key >= int(m_origins.size()) || !m_origins.at(key) || !m_origins.at(key)->rowKey)
        return -1;
    // The index gives the rows of one value in the order of the key of the same table.
    const TextFunctions::ColumnOrigin &sorted = *m_origins.at(column);
    const TextFunctions::ColumnOrigin &keyOrigin = *m_origins.at(key);
    if (sorted.schema != keyOrigin.schema || sorted.table != keyOrigin.table)
        return -1;
    // A statement with values of its own (an invoice's lines) is a short list, and its text would
    // stand three times in the walk: it is sorted.
    if (!bindings(m_text).isEmpty())
        return -1;
    return column;
}

QString RecordStatement::distinctValues(const QString &column) const
{
    return QStringLiteral("(WITH RECURSIVE zarvo_values(v) AS (SELECT MIN(%1) FROM (%2) AS zarvo_rows UNION ALL "
                          "SELECT (SELECT MIN(%1) FROM (%2) AS zarvo_rows WHERE %1 > zarvo_values.v) FROM zarvo_values "
                          "WHERE zarvo_values.v IS NOT NULL) SELECT %3(v) FROM zarvo_values)")
        .arg(column, m_text, QString::fromLatin1(TextFunctions::valueListName));
}

QString RecordStatement::orderedRows(const QString &columns) const
{
    const int ranked = rankedSortColumn();
    if (ranked < 0)
        return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM (") + m_text + QStringLiteral(") AS zarvo_rows")
               + whereClause() + orderClause();
    // The values of the column in dictionary order, each joined to its rows through the column's
    // index, which gives them in the order of their key: the rows come in the order shown without
    // being sorted, and the first page is read as soon as it is found. The values come first
    // (CROSS JOIN), so that the rows of each come from an index seek.
    const QString column = m_dialect.quoteIdentifier(m_fields.at(ranked));
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + QString::fromLatin1(TextFunctions::rankedName)
           + QLatin1Char('(') + distinctValues(column) + QStringLiteral(") AS zarvo_order CROSS JOIN (") + m_text
           + QStringLiteral(") AS zarvo_rows ON zarvo_rows.") + column + QStringLiteral(" IS zarvo_order.zarvo_value")
           + whereClause() + QStringLiteral(" ORDER BY zarvo_order.zarvo_rank")
           + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

QString RecordStatement::storedOrderClause(bool reversed) const
{
    // A table file gives its rows in the order they were stored, which is the order of their keys.
    // A server keeps no such order (a changed row moves): it is asked for the key's order, or for
    // the order of the values, as a table file gives a grouped list.
    const int key = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    const bool hasKey = key >= 0 && key < m_statementColumns;
    if (reversed && hasKey)
        return QStringLiteral(" ORDER BY ") + m_dialect.quoteIdentifier(m_fields.at(key)) + QStringLiteral(" DESC");
    if (!m_dialect.isServer() || m_statementColumns == 0)
        return QString();
    if (hasKey)
        return QStringLiteral(" ORDER BY ") + m_dialect.quoteIdentifier(m_fields.at(key));
    QStringList terms;
    for (int column = 0; column < m_statementColumns; ++column) {
        QString term = m_dialect.storedOrderTerm(m_dialect.quoteIdentifier(m_fields.at(column)), m_textColumns.value(column));
        if (reversed)
            term.replace(QStringLiteral(" ASC NULLS FIRST"), QStringLiteral(" DESC NULLS LAST"));
        terms << term;
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString RecordStatement::selection() const
{
    return QStringLiteral("SELECT * FROM (") + m_text + QStringLiteral(") AS zarvo_rows");
}

QString RecordStatement::countText() const
{
    return QStringLiteral("SELECT COUNT(*) FROM (") + selection() + whereClause() + QStringLiteral(") AS zarvo_count");
}

QString RecordStatement::pageText() const
{
    return orderedRows(rankedSortColumn() < 0 ? QStringLiteral("*") : QStringLiteral("zarvo_rows.*")) + pageClause();
}

QString RecordStatement::keysText() const
{
    const int key = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    if (key < 0 || key >= m_statementColumns)
        return QString();
    const QString name = m_dialect.quoteIdentifier(m_fields.at(key));
    return orderedRows(rankedSortColumn() < 0 ? name : QStringLiteral("zarvo_rows.") + name);
}

QString RecordStatement::rowsOfKeysText(int count) const
{
    const int key = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    if (key < 0 || key >= m_statementColumns)
        return QString();
    QStringList placeholders;
    for (int i = 0; i < count; ++i)
        placeholders << QStringLiteral(":zk%1").arg(i);
    const QString among =
        m_dialect.quoteIdentifier(m_fields.at(key)) + QStringLiteral(" IN (") + placeholders.join(QStringLiteral(", ")) + ')';
    const QString where = whereClause();
    return selection() + (where.isEmpty() ? QStringLiteral(" WHERE ") + among : where + QStringLiteral(" AND ") + among);
}

RecordStatement::Bindings RecordStatement::keyValues(const QVector<qint64> &keys, int count)
{
    Bindings bound;
    bound.reserve(count);
    for (int i = 0; i < count; ++i)
        // A short page repeats its last key: every placeholder has a value of the key's type.
        bound.append({QStringLiteral(":zk%1").arg(i), i < keys.size()  ? QVariant(keys.at(i))
                                                      : keys.isEmpty() ? QVariant()
                                                                       : QVariant(keys.last())});
    return bound;
}

QString RecordStatement::pageTextFromEnd() const
{
    // A table file's stored order is its keys' order only where the key is one of the columns.
    const QString order = orderClause(true);
    if (order.isEmpty())
        return QString();
    return selection() + whereClause() + order + pageClause();
}

QString RecordStatement::sumText(const QString &field) const
{
    return QStringLiteral("SELECT SUM(") + columnExpression(field) + QStringLiteral(") FROM (") + selection() + whereClause()
           + QStringLiteral(") AS zarvo_sum");
}

QString RecordStatement::sumsText(const QStringList &fields) const
{
    QStringList sums;
    for (const QString &field : fields)
        sums << QStringLiteral("SUM(") + columnExpression(field) + QLatin1Char(')');
    return QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + selection() + whereClause()
           + QStringLiteral(") AS zarvo_sum");
}

QString RecordStatement::countAndSumsText(const QStringList &fields) const
{
    QStringList terms{QStringLiteral("COUNT(*)")};
    for (const QString &field : fields)
        terms << QStringLiteral("SUM(") + columnExpression(field) + QLatin1Char(')');
    return QStringLiteral("SELECT ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + selection() + whereClause()
           + QStringLiteral(") AS zarvo_sum");
}

bool RecordStatement::hasConditionOfItsOwn() const
{
    static const QRegularExpression condition(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    return condition.match(m_text).hasMatch();
}

bool RecordStatement::isSelective() const
{
    return !m_filter.isEmpty() || hasConditionOfItsOwn();
}

QString RecordStatement::rowsText(const QStringList &fields) const
{
    QStringList columns;
    for (const QString &field : fields)
        columns << columnExpression(field);
    return orderedRows(columns.join(QStringLiteral(", ")));
}

QString RecordStatement::pageClause()
{
    return SqlDialect::pageClause(QStringLiteral(":zlimit"), QStringLiteral(":zoffset"));
}

RecordStatement::Bindings RecordStatement::pageValues(int count, int offset)
{
    return {{QStringLiteral(":zlimit"), count}, {QStringLiteral(":zoffset"), offset}};
}

RecordStatement::Bindings RecordStatement::bindings(const QString &sql) const
{
    Bindings bound;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        if (mentionsParameter(sql, it.key()))
            bound.append({QLatin1Char(':') + it.key(), it.value()});
    }
    bindConditions(bound, m_filter, QStringLiteral("zf"), sql);
    return bound;
}

void RecordStatement::bindAll(QSqlQuery &query, const QString &sql) const
{
    for (const auto &[name, value] : bindings(sql))
        query.bindValue(name, value);
}

namespace {

QStringList namesOf(const RecordStatement::Bindings &bound)
{
    QStringList names;
    names.reserve(bound.size());
    for (const auto &binding : bound)
        names << binding.first;
    return names;
}

} // namespace

void RecordStatement::select(const Database &database, const QString &sql, const Bindings &extra,
                             const std::function<void(QSqlQuery &)> &read) const
{
    const Bindings bound = bindings(sql) + extra;
    const std::shared_ptr<QSqlQuery> query = database.reusable(sql, namesOf(bound));
    const FinishedOnExit finished(*query);
    for (const auto &[name, value] : bound)
        query->bindValue(name, value);
    Database::exec(*query);
    read(*query);
    Database::checkRowsRead(*query);
}
