/*
 * Presents the rows of one SQL statement as a scrollable table, filtered and sorted, and reads
 * them in pages as they are asked for. open() learns the columns and counts the rows; valueAt then
 * finds the page of a row, and page() loads it through select, which runs on queries the
 * connection keeps. Filter and sort are wrapped around the statement. A changed statement,
 * parameter, filter or sort needs a refresh() on an open set, because its row count and loaded
 * pages stay as they were. An open set with a master reopens when the master's current row
 * changes.
 */
#include "storage/RecordSet.h"

#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Values.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace {

// Row 600 lies in page 2 (600 / 256) at place 88 (600 % 256); that page is read from offset 512.
constexpr int pageSize = 256;
// With 256 rows to a page, one set holds at most 16384 rows in memory.
constexpr int maxPagesKept = 64;

const QString summaField = QStringLiteral("Summa");

// conditionsText handles the two containment tests before it calls this, so they don't reach the
// final return.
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
        // The match counts only where the word ends. For :Code in ":CodeOld" the next character
        // continues the word and the search goes on; in ":Code)" the bracket ends it.
        if (wordEnd != wordFollows)
            return true;
    }
    return false;
}

} // namespace

// Up to 256 consecutive rows, each with its values in the order of m_fields, so a calculated Summa
// comes last.
struct RecordSet::Page {
    QVector<QVector<QVariant>> rows;
};

// Keeps a pointer to the database, which must therefore outlive the set or be replaced through
// setDatabase.
RecordSet::RecordSet(Database &database, QString name, QObject *parent)
    : QObject(parent), m_database(&database), m_name(std::move(name))
{
    setObjectName(m_name);
}

RecordSet::~RecordSet() = default;

void RecordSet::setDatabase(Database &database)
{
    // Closes first, so that no page read from the old database is shown as a row of the new one.
    close();
    m_database = &database;
    m_fields.clear();
    m_statementColumns = 0;
}

void RecordSet::setStatement(const QString &statement)
{
    m_statement = statement;
    // An empty field list makes the next open() call describe(). Until then fields are not found
    // by name, and value() gives null.
    m_fields.clear();
    m_statementColumns = 0;
}

void RecordSet::setParameter(const QString &name, const QVariant &value)
{
    m_parameters.insert(name, value);
}

void RecordSet::clearParameters()
{
    m_parameters.clear();
}

void RecordSet::setFilter(const Filter &filter)
{
    m_filter = filter;
}

void RecordSet::setSort(const QString &field, Qt::SortOrder order)
{
    m_sortField = field;
    m_sortOrder = order;
}

void RecordSet::clearSort()
{
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
}

void RecordSet::setCalculatedSumma(bool on)
{
    // The switch changes the list of fields, so that list has to be built again at the next
    // open().
    m_calculatedSumma = on;
    m_fields.clear();
    m_statementColumns = 0;
}

void RecordSet::setMaster(RecordSet *master, const QString &masterField, const QString &parameter)
{
    // Drops the connections to the earlier master, so that its moves no longer reopen this set.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_masterParameter = parameter;
    if (m_master) {
        connect(m_master, &RecordSet::currentRowChanged, this, &RecordSet::refreshForMaster);
        // A closing master counts as a change too: followMaster then sets the parameter to null,
        // and the detail stops showing rows of the former master row.
        connect(m_master, &RecordSet::closed, this, &RecordSet::refreshForMaster);
    }
}

// Runs as a slot of the master's signals, so errors are reported through readFailed instead of
// being thrown into the code that moved the master. A set that was never opened, or was closed on
// purpose, stays closed.
void RecordSet::refreshForMaster()
{
    if (!m_open && !m_reopenWithMaster)
        return;
    try {
        refresh();
    } catch (const Failure &failure) {
        reportReadFailure(failure.message());
    } catch (const std::exception &error) {
        reportReadFailure(QString::fromLocal8Bit(error.what()));
    }
}

void RecordSet::followMaster()
{
    if (m_master)
        setParameter(m_masterParameter, m_master->isOpen() ? m_master->value(m_masterField) : QVariant());
}

int RecordSet::fieldIndex(const QString &field) const
{
    // Letter case is ignored, and the first of several equal names wins. The result -1 is passed
    // on by callers: valueAt turns it into null, columnExpression into a Failure.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString RecordSet::columnExpression(const QString &field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw Failure(tr("Поле «%1» не найдено в наборе данных %2.").arg(field, m_name));
    // An index past the statement's own columns is the appended Summa, which the engine doesn't
    // know by name; its formula stands in its place. A Summa the statement itself selects is used
    // as an ordinary column.
    if (m_calculatedSumma && index >= m_statementColumns)
        return Values::summaExpression();
    return Database::quoteIdentifier(m_fields.at(index));
}

QString RecordSet::conditionsText(const Filter &filter, const QString &prefix) const
{
    QStringList conditions;
    for (int i = 0; i < filter.size(); ++i) {
        const Condition &condition = filter.at(i);
        const QString column = columnExpression(condition.field);
        // The placeholder carries the condition's place in the filter: with prefix zf the third
        // condition gets :zf2. bindConditions must build the same names.
        const QString parameter = QLatin1Char(':') + prefix + QString::number(i);
        // In SQL a comparison with NULL by = or <> is never true, so a null value needs IS NULL or
        // IS NOT NULL. These forms write no placeholder.
        if (condition.value.isNull() && condition.op == Condition::Op::Equal)
            conditions << column + QStringLiteral(" IS NULL");
        else if (condition.value.isNull() && condition.op == Condition::Op::NotEqual)
            conditions << column + QStringLiteral(" IS NOT NULL");
        else if (condition.op == Condition::Op::Contains)
            conditions << Database::containsCondition(column, parameter, Qt::CaseInsensitive);
        else if (condition.op == Condition::Op::ContainsMatchingCase)
            conditions << Database::containsCondition(column, parameter, Qt::CaseSensitive);
        else
            conditions << column + QLatin1Char(' ') + operatorText(condition.op) + QLatin1Char(' ') + parameter;
    }
    return conditions.join(QStringLiteral(" AND "));
}

void RecordSet::bindConditions(Bindings &bound, const Filter &filter, const QString &prefix, const QString &sql)
{
    for (int i = 0; i < filter.size(); ++i) {
        const Condition &condition = filter.at(i);
        const QString name = prefix + QString::number(i);
        // Conditions on null have no placeholder in the statement, so there is nothing to bind for
        // them.
        if (!mentionsParameter(sql, name))
            continue;
        // The containment tests compare texts, so a number such as 12 is bound as "12".
        const bool text = condition.op == Condition::Op::Contains || condition.op == Condition::Op::ContainsMatchingCase;
        bound.append({QLatin1Char(':') + name, text ? QVariant(condition.value.toString()) : condition.value});
    }
}

QString RecordSet::whereClause() const
{
    return m_filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditionsText(m_filter, QStringLiteral("zf"));
}

QString RecordSet::orderClause() const
{
    if (m_sortField.isEmpty())
        return QString();
    const QString direction = m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // Texts in Russian dictionary order, by a key computed once for each row.
    const int sortIndex = fieldIndex(m_sortField);
    // m_textColumns covers only the statement's columns, hence the range check; the calculated
    // Summa sorts as a number.
    const bool text = sortIndex >= 0 && sortIndex < m_statementColumns && m_textColumns.value(sortIndex);
    const QString column = columnExpression(m_sortField);
    QString clause = QStringLiteral(" ORDER BY ") + (text ? Database::sortKeyExpression(column) : column) + direction;
    // Rows equal in the sort field keep one order from page to page: the key field, or else every
    // column, breaks the tie. The columns are named, not numbered, so that a query listing other
    // columns orders alike.
    const int key = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    if (key >= 0 && key < m_statementColumns) {
        clause += QStringLiteral(", ") + Database::quoteIdentifier(m_fields.at(key));
    } else {
        for (int column = 0; column < m_statementColumns; ++column)
            clause += QStringLiteral(", ") + Database::quoteIdentifier(m_fields.at(column));
    }
    return clause;
}

QString RecordSet::selection() const
{
    // As a subquery, the statement may have its own WHERE, ORDER BY or grouping, and the
    // conditions added outside still address its result columns by name. It must therefore be
    // valid inside brackets, without a closing semicolon.
    return QStringLiteral("SELECT * FROM (") + m_statement + QStringLiteral(") AS zarvo_rows");
}

RecordSet::Bindings RecordSet::bindings(const QString &sql) const
{
    Bindings bound;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        // Parameters stay set when the statement changes, so those the present text does not use
        // are left out.
        if (mentionsParameter(sql, it.key()))
            bound.append({QLatin1Char(':') + it.key(), it.value()});
    }
    bindConditions(bound, m_filter, QStringLiteral("zf"), sql);
    return bound;
}

void RecordSet::bindAll(QSqlQuery &query, const QString &sql) const
{
    for (const auto &[name, value] : bindings(sql))
        query.bindValue(name, value);
}

// The common path of the reads whose rows are used up at once. Statement parameters and filter
// values are bound by themselves; extra brings only the placeholders of the single call, such as
// the page limits.
void RecordSet::select(const QString &sql, const Bindings &extra, const std::function<void(QSqlQuery &)> &read) const
{
    const Bindings bound = bindings(sql) + extra;
    QStringList names;
    names.reserve(bound.size());
    for (const auto &binding : bound)
        names << binding.first;
    const std::shared_ptr<QSqlQuery> query = m_database->reusable(sql, names);
    // Declared after the query, so it is destroyed first and finishes the query even when exec or
    // read throws.
    const FinishedOnExit finished(*query);
    for (const auto &[name, value] : bound)
        query->bindValue(name, value);
    Database::exec(*query);
    read(*query);
    // An error also makes next() return false, so without this check a broken read would pass for
    // a short but complete result.
    Database::checkRowsRead(*query);
}

void RecordSet::describe()
{
    // The condition 1=0 yields no rows, yet the result still describes its columns, so names and
    // types come without reading the table.
    select(selection() + QStringLiteral(" WHERE 1=0"), {}, [this](QSqlQuery &query) {
        const QSqlRecord record = query.record();
        m_fields.clear();
        m_textColumns.clear();
        for (int i = 0; i < record.count(); ++i) {
            m_fields << record.fieldName(i);
            m_textColumns << (record.field(i).metaType().id() == QMetaType::QString);
        }
    });
    // Must be taken before Summa is appended: the rest of the class recognises the calculated
    // column by its index being at or past this count.
    m_statementColumns = int(m_fields.size());
    if (m_calculatedSumma && fieldIndex(summaField) < 0)
        m_fields << summaField;
}

void RecordSet::open()
{
    if (m_open)
        close();
    if (m_statement.trimmed().isEmpty())
        throw Failure(tr("Набору данных %1 не задан запрос.").arg(m_name));
    // Until the rows are counted: a detail whose opening fails opens again with its master's next row.
    m_reopenWithMaster = m_master != nullptr;
    // Comes before counting, so that the count already belongs to the master's current row.
    followMaster();
    // The columns are those of the statement: read again only when it (or Summa) has changed.
    if (m_fields.isEmpty())
        describe();
    int rowCount = 0;
    select(QStringLiteral("SELECT COUNT(*) FROM (") + selection() + whereClause() + QStringLiteral(") AS zarvo_count"), {},
           [&rowCount](QSqlQuery &query) { rowCount = query.next() ? query.value(0).toInt() : 0; });
    m_rowCount = rowCount;
    m_pages.clear();
    m_pageUse.clear();
    m_readFailure.clear();
    m_readFailureReported = false;
    m_reopenWithMaster = false;
    // State is complete before the signals go out, because receivers may read values or move the
    // row at once. The second signal is sent even for an empty set, with row -1, so that details
    // follow.
    m_open = true;
    m_currentRow = m_rowCount > 0 ? 0 : -1;
    emit opened();
    emit currentRowChanged(m_currentRow);
}

void RecordSet::close()
{
    // Cleared even when the set is not open: after a failed opening, close() also ends the waiting
    // for the master's next row.
    m_reopenWithMaster = false;
    if (!m_open)
        return;
    // The state changes before the signal, so a detail that reacts to closed finds its master
    // closed and takes a null parameter.
    m_open = false;
    m_rowCount = 0;
    m_currentRow = -1;
    m_pages.clear();
    m_pageUse.clear();
    emit closed();
}

void RecordSet::refresh()
{
    close();
    open();
}

// Runs the statement as written, without the wrapping, filter or sort, and returns the number of
// rows affected. Rows already loaded are not touched; a refresh() shows the change.
int RecordSet::execute()
{
    if (m_statement.trimmed().isEmpty())
        throw Failure(tr("Набору данных %1 не задан запрос.").arg(m_name));
    // Text parameters the statement uses go through the check before anything is prepared or run.
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString && mentionsParameter(m_statement, it.key()))
            Values::checkStoredText(it.value().toString());
    }
    QSqlQuery query = m_database->prepare(m_statement);
    bindAll(query, m_statement);
    Database::exec(query);
    m_lastInsertId = query.lastInsertId();
    return query.numRowsAffected();
}

// Returns a kept page or reads it. The reference is good only until the page is dropped by a later
// load or by close(), so valueAt copies the value out at once.
const RecordSet::Page &RecordSet::page(int index) const
{
    if (auto found = m_pages.find(index); found != m_pages.end()) {
        // The front of m_pageUse is the page used last, the back the one unused for longest, which
        // is dropped first.
        m_pageUse.remove(index);
        m_pageUse.push_front(index);
        return *found.value();
    }
    const QString sql =
        selection() + whereClause() + orderClause() + Database::pageClause(QStringLiteral(":zlimit"), QStringLiteral(":zoffset"));
    auto loaded = std::make_shared<Page>();
    const Bindings paging = {{QStringLiteral(":zlimit"), pageSize}, {QStringLiteral(":zoffset"), index * pageSize}};
    select(sql, paging, [this, &loaded](QSqlQuery &query) {
        const int kol = fieldIndex(QStringLiteral("Kol"));
        const int price = fieldIndex(QStringLiteral("Price"));
        while (query.next()) {
            QVector<QVariant> row;
            row.reserve(m_fields.size());
            for (int column = 0; column < m_statementColumns; ++column)
                row << query.value(column);
            // More fields than statement columns means that Summa was appended. It is computed
            // here for display, while sorting, filtering and sum() use Values::summaExpression();
            // the two must agree, or rows would seem out of order.
            if (m_fields.size() > m_statementColumns)
                row << QVariant(
                    Values::summa(kol >= 0 ? row.value(kol) : QVariant(), price >= 0 ? row.value(price) : QVariant()));
            loaded->rows << row;
        }
    });
    // Room is made only after the read has succeeded, so a failed read costs none of the pages
    // already held.
    while (int(m_pageUse.size()) >= maxPagesKept) {
        m_pages.remove(m_pageUse.back());
        m_pageUse.pop_back();
    }
    m_pages.insert(index, loaded);
    m_pageUse.push_front(index);
    // Views stop reading after a failure; a page a handler reads afterwards shows the file readable again.
    m_readFailure.clear();
    m_readFailureReported = false;
    return *loaded;
}

QVariant RecordSet::valueAt(int row, int column) const
{
    // A closed set, a row out of range and an unknown field (column -1) all give null rather than
    // an error.
    if (!m_open || row < 0 || row >= m_rowCount || column < 0 || column >= m_fields.size())
        return {};
    const Page *rows = nullptr;
    try {
        rows = &page(row / pageSize);
    } catch (const Failure &failure) {
        // Keeps the first message; from then on rowAvailable() tells which rows can still be shown
        // without another read.
        if (m_readFailure.isEmpty())
            m_readFailure = failure.message();
        throw;
    }
    const int inPage = row % pageSize;
    if (inPage >= rows->rows.size())
        return {}; // the table shrank since it was counted; refreshing shows it as it is now
    return rows->rows.at(inPage).value(column);
}

bool RecordSet::rowAvailable(int row) const
{
    // After a failure only rows of loaded pages count as available: row 300 needs page 1.
    return m_readFailure.isEmpty() || m_pages.contains(row / pageSize);
}

void RecordSet::reportReadFailure(const QString &message)
{
    if (m_readFailure.isEmpty())
        m_readFailure = message;
    // One failure can surface once for each cell drawn, so the signal goes out once, until a page
    // loads or the set is opened again.
    if (m_readFailureReported)
        return;
    m_readFailureReported = true;
    emit readFailed(message);
}

QVariant RecordSet::valueAt(int row, const QString &field) const
{
    return valueAt(row, fieldIndex(field));
}

QVariant RecordSet::value(const QString &field) const
{
    return valueAt(m_currentRow, fieldIndex(field));
}

bool RecordSet::moveTo(int row)
{
    if (!m_open || m_rowCount == 0)
        return false;
    // A row out of range moves to the nearest end, but the result is false because the wanted row
    // was not reached. In a set of 10 rows, moveTo(10) goes to row 9 and returns false.
    const int target = std::clamp(row, 0, m_rowCount - 1);
    if (target != m_currentRow) {
        m_currentRow = target;
        emit currentRowChanged(m_currentRow);
    }
    return target == row;
}

bool RecordSet::first()
{
    return moveTo(0);
}
bool RecordSet::last()
{
    return moveTo(m_rowCount - 1);
}
bool RecordSet::next()
{
    // On the last row the clamp in moveTo leaves the row as it is and returns false, which ends a
    // loop over next().
    return m_currentRow >= 0 && moveTo(m_currentRow + 1);
}
bool RecordSet::prior()
{
    return m_currentRow > 0 && moveTo(m_currentRow - 1);
}

double RecordSet::sum(const QString &field) const
{
    if (!m_open)
        return 0.0;
    double total = 0.0;
    // The engine adds up all filtered rows, whether or not their pages are loaded, and the current
    // row does not move.
    select(QStringLiteral("SELECT SUM(") + columnExpression(field) + QStringLiteral(") FROM (") + selection() + whereClause()
               + QStringLiteral(") AS zarvo_sum"),
           {}, [&total](QSqlQuery &query) { total = query.next() ? Values::number(query.value(0)) : 0.0; });
    return total;
}

// Gives the chosen columns of all filtered rows in the order of the pages. The query is bound but
// not yet run: the caller runs it with Database::exec and checks the end of reading. At least one
// field is needed, since an empty list leaves SELECT without columns.
QSqlQuery RecordSet::rowsQuery(const QStringList &fields) const
{
    if (!m_open)
        throw Failure(tr("Набор данных %1 закрыт.").arg(m_name));
    QStringList columns;
    for (const QString &field : fields)
        columns << columnExpression(field);
    const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + m_statement
                        + QStringLiteral(") AS zarvo_rows") + whereClause() + orderClause();
    QSqlQuery query = m_database->prepare(sql);
    bindAll(query, sql);
    return query;
}

// Returns the first row at or after fromRow that meets every condition of at least one filter, or
// -1. The number counts in the order of the pages, so it can be passed to moveTo().
int RecordSet::findRow(const QList<Filter> &anyOf, int fromRow) const
{
    const int from = std::max(fromRow, 0);
    if (!m_open || from >= m_rowCount)
        return -1;
    QStringList alternatives;
    Bindings extra;
    for (int i = 0; i < anyOf.size(); ++i) {
        // An empty filter would write empty brackets, which is not valid SQL; it is skipped and
        // matches nothing.
        if (anyOf.at(i).isEmpty())
            continue;
        // The underscore keeps names apart: without it, condition 10 of filter 1 and condition 0
        // of filter 11 would both be zs110.
        const QString prefix = QStringLiteral("zs%1_").arg(i);
        alternatives << QLatin1Char('(') + conditionsText(anyOf.at(i), prefix) + QLatin1Char(')');
    }
    if (alternatives.isEmpty())
        return -1;
    // The rows from fromRow on, as the pages read them, each with a flag: 1 where the row matches.
    // They are selected whole, as the pages are, so that the engine reads them in the same way and
    // order (asked for a few columns only, it might read them from an index in that index's order).
    const QString shown = QStringLiteral("SELECT *, CASE WHEN ") + alternatives.join(QStringLiteral(" OR "))
                          + QStringLiteral(" THEN 1 ELSE 0 END AS zarvo_hit FROM (") + m_statement
                          + QStringLiteral(") AS zarvo_rows") + whereClause() + orderClause()
                          + Database::pageClause(QStringLiteral(":zlimit"), QStringLiteral(":zoffset"));
    const QString flags = QStringLiteral("SELECT zarvo_hit FROM (") + shown + QStringLiteral(") AS zarvo_flags");
    for (int i = 0; i < anyOf.size(); ++i)
        bindConditions(extra, anyOf.at(i), QStringLiteral("zs%1_").arg(i), flags);
    // The engine takes an offset only together with a limit, so the largest int stands for no
    // limit.
    extra << std::pair{QStringLiteral(":zlimit"), QVariant(std::numeric_limits<int>::max())}
          << std::pair{QStringLiteral(":zoffset"), QVariant(from)};
    // Whether any row matches is asked first: the engine answers that without handing over a row
    // for every one that does not, which is all a search for a text that is not there costs.
    bool any = false;
    select(QStringLiteral("SELECT 1 FROM (") + shown + QStringLiteral(") AS zarvo_flags WHERE zarvo_hit = 1")
               + Database::pageClause(QStringLiteral("1"), QStringLiteral("0")),
           extra, [&any](QSqlQuery &query) { any = query.next(); });
    if (!any)
        return -1;
    int found = -1;
    select(flags, extra, [&found, from](QSqlQuery &query) {
        // The flags arrive in row order beginning at from: with from 10, a hit on the third flag
        // is row 12. Reading stops there, and select finishes the query.
        for (int row = from; query.next(); ++row) {
            if (query.value(0).toInt() == 1) {
                found = row;
                return;
            }
        }
    });
    return found;
}
