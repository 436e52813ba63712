#include "storage/RecordSet.h"

#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/RecordSearch.h"
#include "storage/Values.h"

#include <QSqlQuery>

#include <algorithm>

RecordSet::RecordSet(Database &database, QString name, QObject *parent)
    : QObject(parent), m_database(&database), m_name(std::move(name)), m_statement(m_name),
      m_pages([this](int offset, int count) { return readRows(offset, count); })
{
    setObjectName(m_name);
}

RecordSet::~RecordSet() = default;

Database &RecordSet::database() const
{
    return m_onWorkingTable ? m_database->workingTable() : *m_database;
}

void RecordSet::setDatabase(Database &database)
{
    close();
    m_database = &database;
    m_statement.forgetColumns();
}

void RecordSet::setStatement(const QString &statement)
{
    m_statement.setText(statement);
}

void RecordSet::setParameter(const QString &name, const QVariant &value)
{
    m_statement.setParameter(name, value);
}

void RecordSet::clearParameters()
{
    m_statement.clearParameters();
}

void RecordSet::setFilter(const Filter &filter)
{
    m_statement.setFilter(filter);
}

void RecordSet::setSort(const QString &field, Qt::SortOrder order)
{
    m_statement.setSort(field, order);
}

void RecordSet::clearSort()
{
    m_statement.clearSort();
}

void RecordSet::setCalculatedSumma(bool on)
{
    m_statement.setCalculatedSumma(on);
}

void RecordSet::setMaster(RecordSet *master, const QString &masterField, const QString &parameter)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_masterParameter = parameter;
    if (m_master) {
        connect(m_master, &RecordSet::currentRowChanged, this, &RecordSet::refreshForMaster);
        connect(m_master, &RecordSet::closed, this, &RecordSet::refreshForMaster);
    }
}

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
    return m_statement.fieldIndex(field);
}

void RecordSet::open()
{
    if (m_open)
        close();
    if (m_statement.text().trimmed().isEmpty())
        throw Failure(tr("Набору данных %1 не задан запрос.").arg(m_name));
    // Until the rows are counted: a detail whose opening fails opens again with its master's next row.
    m_reopenWithMaster = m_master != nullptr;
    followMaster();
    // The columns are those of the statement: read again only when it (or Summa) has changed.
    if (!m_statement.isDescribed() || m_statement.dialect().engine() != database().dialect().engine())
        m_statement.describe(database());
    int rowCount = 0;
    m_statement.select(database(), m_statement.countText(), {},
                       [&rowCount](QSqlQuery &query) { rowCount = query.next() ? query.value(0).toInt() : 0; });
    m_rowCount = rowCount;
    m_pages.clear();
    m_pages.endFailure();
    m_reopenWithMaster = false;
    m_open = true;
    m_currentRow = m_rowCount > 0 ? 0 : -1;
    emit opened();
    emit currentRowChanged(m_currentRow);
}

void RecordSet::close()
{
    m_reopenWithMaster = false;
    if (!m_open)
        return;
    m_open = false;
    m_rowCount = 0;
    m_currentRow = -1;
    m_pages.clear();
    emit closed();
}

void RecordSet::refresh()
{
    close();
    open();
}

QVector<RecordPages::Row> RecordSet::readRows(int offset, int count) const
{
    QVector<RecordPages::Row> rows;
    const QStringList &fields = m_statement.fields();
    const int statementColumns = m_statement.statementColumns();
    m_statement.select(database(), m_statement.pageText(), RecordStatement::pageValues(count, offset), [&](QSqlQuery &query) {
        const int kol = fieldIndex(QStringLiteral("Kol"));
        const int price = fieldIndex(QStringLiteral("Price"));
        while (query.next()) {
            RecordPages::Row row;
            row.reserve(fields.size());
            for (int column = 0; column < statementColumns; ++column)
                row << query.value(column);
            if (fields.size() > statementColumns)
                row << QVariant(
                    Values::summa(kol >= 0 ? row.value(kol) : QVariant(), price >= 0 ? row.value(price) : QVariant()));
            rows << row;
        }
    });
    return rows;
}

QVariant RecordSet::valueAt(int row, int column) const
{
    if (!m_open || row < 0 || row >= m_rowCount || column < 0 || column >= m_statement.fields().size())
        return {};
    // A row missing from its page: the table shrank since it was counted; refreshing shows it as it is now.
    const RecordPages::Row *values = m_pages.row(row);
    return values ? values->value(column) : QVariant();
}

bool RecordSet::rowAvailable(int row) const
{
    return m_pages.available(row);
}

void RecordSet::reportReadFailure(const QString &message)
{
    if (m_pages.reportFailure(message))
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
    m_statement.select(database(), m_statement.sumText(field), {},
                       [&total](QSqlQuery &query) { total = query.next() ? Values::number(query.value(0)) : 0.0; });
    return total;
}

QSqlQuery RecordSet::rowsQuery(const QStringList &fields) const
{
    if (!m_open)
        throw Failure(tr("Набор данных %1 закрыт.").arg(m_name));
    const QString sql = m_statement.rowsText(fields);
    QSqlQuery query = database().prepare(sql);
    m_statement.bindAll(query, sql);
    return query;
}

int RecordSet::findRow(const QList<Filter> &anyOf, int fromRow) const
{
    const int from = std::max(fromRow, 0);
    if (!m_open || from >= m_rowCount)
        return -1;
    return RecordSearch::firstRow(database(), m_statement, anyOf, from);
}
