#include "storage/RecordSet.h"

#include "storage/BackgroundReads.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/RecordSearch.h"
#include "storage/Values.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

RecordSet::RecordSet(Database &database, QString name, QObject *parent)
    : QObject(parent), m_database(&database), m_name(std::move(name)), m_statement(m_name),
      m_pages([this](int offset, int count) { return readRows(offset, count); })
{
    setObjectName(m_name);
}

namespace {

// What the background reads for a record set, by key; the pages a view asks for follow.
enum BackgroundKey { FirstPageKey = 0, CountKey = 1, FiguresKey = 2, KeysKey = 3, PageKey = 1000 };
// A sorted list longer than this reads the keys of its rows, to read any page by them.
constexpr int keysFromRows = 4 * RecordPages::pageSize;
// Pages asked of the background at once: a screen shows two at most, and one scrolled past is
// superseded by the next.
constexpr int maxPagesAsked = 4;

} // namespace

void RecordSet::reportingFailures(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Failure &failure) {
        reportReadFailure(failure.message());
    } catch (const std::exception &error) {
        reportReadFailure(QString::fromLocal8Bit(error.what()));
    }
}

RecordSet::~RecordSet()
{
    if (m_background)
        m_background->cancel(this);
}

void RecordSet::setBackgroundReads(BackgroundReads *reads)
{
    close();
    if (m_background)
        m_background->cancel(this);
    m_background = reads;
}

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
        connect(m_master, &RecordSet::rowsRead, this, [this] {
            if (m_waitingForMaster && !masterRowPending())
                refreshForMaster();
        });
    }
}

bool RecordSet::masterRowPending() const
{
    if (!m_master)
        return false;
    // A closed master has no current row: there is nothing to read.
    if (!m_master->isOpen())
        return true;
    if (!m_master->isProgressive())
        return false;
    const int row = m_master->m_currentRow;
    return !m_master->m_firstPageKnown || (row >= 0 && !m_master->m_pages.keptRow(row));
}

void RecordSet::refreshForMaster()
{
    if (!m_open && !m_reopenWithMaster && !m_waitingForMaster)
        return;
    // The master's row still to come from the background is asked for; the detail shows no rows
    // until then, rather than the rows of another master row.
    if (m_master && m_master->isOpen() && masterRowPending() && m_master->m_currentRow >= 0)
        m_master->askForPage(m_master->m_currentRow / RecordPages::pageSize);
    m_waitingForMaster = false;
    reportingFailures([this] { refresh(); });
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
    if (masterRowPending()) {
        // The master's current row is still being read in the background: the detail is open with
        // no rows until it comes, rather than the window waiting for it here. A handler asking for
        // its rows meanwhile waits (settle).
        forgetRows(true);
        m_pages.endFailure();
        m_open = true;
        m_waitingForMaster = true;
        emit opened();
        emit currentRowChanged(m_currentRow);
        return;
    }
    // Until the rows are counted: a detail whose opening fails opens again with its master's next row.
    m_reopenWithMaster = m_master != nullptr;
    followMaster();
    // The columns are those of the statement: read again only when it (or Summa) has changed.
    if (!m_statement.isDescribed() || m_statement.dialect().engine() != database().dialect().engine())
        m_statement.describe(database());
    if (m_background) {
        openInBackground();
        return;
    }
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
    m_waitingForMaster = false;
    if (!m_open)
        return;
    if (m_background)
        m_background->cancel(this);
    m_open = false;
    forgetRows(true);
    updateBusy();
    emit closed();
}

void RecordSet::forgetRows(bool known)
{
    m_rowCount = 0;
    m_currentRow = -1;
    m_countKnown = known;
    m_firstPageKnown = known;
    m_firstPageRows = 0;
    m_lastWhenCounted = false;
    m_pagesAsked.clear();
    m_knownFigures.clear();
    m_keys.clear();
    m_pages.clear();
}

void RecordSet::openInBackground()
{
    m_background->cancel(this);
    forgetRows(false);
    m_pages.endFailure();
    m_reopenWithMaster = false;
    m_open = true;
    // Nothing is asked of this connection: a server far away would hold up the window. A statement
    // the engine refuses fails in the background, and is reported as a failed read.
    const QString pageSql = m_statement.pageText();
    submit(FirstPageKey, pageSql, RecordStatement::pageValues(RecordPages::pageSize, 0), &RecordSet::takeFirstPage);
    m_countWithFigures = !m_figureFields.isEmpty() && m_statement.isSelective();
    if (m_countWithFigures) {
        // Counting chosen rows walks them all, as summing them does: one walk does both.
        submit(CountKey, m_statement.countAndSumsText(m_figureFields), {}, &RecordSet::takeCountAndFigures);
    } else {
        submit(CountKey, m_statement.countText(), {}, &RecordSet::takeCount);
        if (!m_figureFields.isEmpty())
            submit(FiguresKey, m_statement.sumsText(m_figureFields), {}, &RecordSet::takeFigures);
    }
    updateBusy();
    emit opened();
}

void RecordSet::submit(int key, const QString &sql, const RecordStatement::Bindings &extra,
                       void (RecordSet::*arrived)(const QVector<QVector<QVariant>> &))
{
    // The first page of a list on the screen is what the user waits for: it goes before the figures
    // of every list. The others (a drop-down's list is read whole by its engine) wait their turn.
    const bool onScreen = m_onScreen && m_onScreen();
    const auto urgency = key == FirstPageKey && onScreen ? BackgroundReads::Urgency::Rows : BackgroundReads::Urgency::Figures;
    m_background->submit(
        this, key, sql, m_statement.bindings(sql) + extra,
        [this, arrived](const BackgroundReads::Result &result) {
            if (result.failure) {
                reportReadFailure(result.failure->message());
                updateBusy();
                return;
            }
            // An answer comes in an event of its own: what its taking reads and
            // fails is a failed read, never an exception out of the event loop.
            reportingFailures([&] { (this->*arrived)(result.rows); });
        },
        BackgroundReads::Shape::Rows, urgency);
}

void RecordSet::takeFirstPage(const QVector<QVector<QVariant>> &rows)
{
    QVector<RecordPages::Row> page;
    page.reserve(rows.size());
    for (const QVector<QVariant> &row : rows)
        page << completed(row);
    const int read = int(page.size());
    // Rows counted before the first page came were shown waiting for their values.
    const bool shownWaiting = m_countKnown && m_rowCount > 0;
    m_pages.insert(0, std::move(page));
    m_firstPageKnown = true;
    m_firstPageRows = read;
    // A first page that is not full holds every row: they are counted.
    const bool countedNow = !m_countKnown && read < RecordPages::pageSize;
    if (countedNow) {
        // The count is needed no more, unless the figures come with it.
        if (!m_countWithFigures)
            m_background->cancel(this, CountKey);
        m_rowCount = read;
        m_countKnown = true;
    }
    m_currentRow = shownRowCount() > 0 ? 0 : -1;
    updateBusy();
    emit firstPageRead();
    if (countedNow)
        emit rowCountRead(m_rowCount);
    emit currentRowChanged(m_currentRow);
    if (shownWaiting && read > 0)
        emit rowsRead(0, read - 1);
    moveWhenCounted();
}

void RecordSet::takeCount(const QVector<QVector<QVariant>> &rows)
{
    m_rowCount = rows.isEmpty() || rows.first().isEmpty() ? 0 : rows.first().first().toInt();
    m_countKnown = true;
    // A long sorted list reads the keys of its rows in its order once: every page after that is
    // read by its keys, for the engine would otherwise sort again for every page and keep every
    // row before the page while it does.
    if (m_background && !m_statement.sortField().isEmpty() && m_rowCount > keysFromRows) {
        const QString keys = m_statement.keysText();
        if (!keys.isEmpty())
            m_background->submit(
                this, KeysKey, keys, m_statement.bindings(keys),
                [this](const BackgroundReads::Result &result) {
                    if (result.failure) {
                        reportReadFailure(result.failure->message());
                        return;
                    }
                    reportingFailures([&] { takeKeys(result.keys); });
                },
                BackgroundReads::Shape::Keys);
    }
    emit rowCountRead(m_rowCount);
    // The table may have changed between the two reads: the current row stays among the rows.
    if (m_currentRow >= m_rowCount) {
        m_currentRow = m_rowCount - 1;
        emit currentRowChanged(m_currentRow);
    } else if (m_currentRow < 0 && m_firstPageKnown && m_rowCount > 0) {
        m_currentRow = 0;
        emit currentRowChanged(m_currentRow);
    }
    moveWhenCounted();
}

void RecordSet::takeCountAndFigures(const QVector<QVector<QVariant>> &rows)
{
    const QVector<QVariant> row = rows.value(0);
    // The first page may have counted the rows already, when it held them all.
    if (!m_countKnown)
        takeCount({{row.value(0)}});
    takeFigures({row.mid(1)});
}

void RecordSet::takeFigures(const QVector<QVector<QVariant>> &rows)
{
    const QVector<QVariant> sums = rows.value(0);
    for (int i = 0; i < m_figureFields.size(); ++i)
        m_knownFigures.insert(m_figureFields.at(i).toUpper(), Values::number(sums.value(i)));
    emit figuresRead();
}

void RecordSet::moveWhenCounted()
{
    if (!m_lastWhenCounted || !m_countKnown || !m_firstPageKnown)
        return;
    m_lastWhenCounted = false;
    moveTo(m_rowCount - 1);
}

void RecordSet::askForPage(int index)
{
    if (!m_background || !m_open || m_pages.hasPage(index) || !m_pages.available(index * RecordPages::pageSize))
        return;
    if (std::find(m_pagesAsked.begin(), m_pagesAsked.end(), index) != m_pagesAsked.end())
        return;
    if (index == 0 && !m_firstPageKnown)
        return;
    while (int(m_pagesAsked.size()) >= maxPagesAsked) {
        m_background->cancel(this, PageKey + m_pagesAsked.front());
        m_pagesAsked.pop_front();
    }
    m_pagesAsked.push_back(index);
    const PageRead read = pageRead(index * RecordPages::pageSize, RecordPages::pageSize);
    m_background->submit(
        this, PageKey + index, read.sql, m_statement.bindings(read.sql) + read.paging,
        [this, index, read](const BackgroundReads::Result &result) {
            std::erase(m_pagesAsked, index);
            if (result.failure) {
                reportReadFailure(result.failure->message());
                updateBusy();
                return;
            }
            QVector<RecordPages::Row> rows;
            rows.reserve(result.rows.size());
            for (const QVector<QVariant> &row : result.rows)
                rows << completed(row);
            const QVector<RecordPages::Row> page = pageRows(read, std::move(rows));
            const int count = int(page.size());
            m_pages.insert(index, page);
            updateBusy();
            reportingFailures([&] {
                if (count > 0)
                    emit rowsRead(index * RecordPages::pageSize, index * RecordPages::pageSize + count - 1);
            });
        },
        BackgroundReads::Shape::Rows, BackgroundReads::Urgency::Rows);
    updateBusy();
}

void RecordSet::updateBusy()
{
    const bool busy =
        m_open && m_background && ((!m_firstPageKnown && m_background->isPending(this, FirstPageKey)) || !m_pagesAsked.empty());
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void RecordSet::waitForFirstPage() const
{
    if (!m_open || m_firstPageKnown || !m_background)
        return;
    auto *self = const_cast<RecordSet *>(this);
    // Read here as the background would, so that it is taken alike; Summa is added on taking.
    const QVector<QVector<QVariant>> rows =
        readHere(m_statement.pageText(), RecordStatement::pageValues(RecordPages::pageSize, 0));
    m_background->cancel(self, FirstPageKey);
    self->takeFirstPage(rows);
}

void RecordSet::settle() const
{
    if (m_waitingForMaster && m_master) {
        // The master's current row is read here, and the detail follows it at once.
        auto *self = const_cast<RecordSet *>(this);
        m_master->waitForFirstPage();
        if (m_master->hasCurrentRow())
            m_master->valueAt(m_master->m_currentRow, 0);
        self->m_waitingForMaster = false;
        self->refresh();
    }
    if (!m_open || !m_background)
        return;
    waitForFirstPage();
    if (m_countKnown)
        return;
    if (m_countWithFigures) {
        waitForFigures();
        return;
    }
    auto *self = const_cast<RecordSet *>(this);
    const QVector<QVector<QVariant>> rows = readHere(m_statement.countText());
    m_background->cancel(self, CountKey);
    self->takeCount(rows);
}

int RecordSet::rowCount() const
{
    settle();
    return m_rowCount;
}

int RecordSet::shownRowCount() const
{
    if (!m_open)
        return 0;
    if (m_countKnown)
        return m_rowCount;
    // Until the rows are counted, those of the first page are the ones shown.
    return m_firstPageKnown ? m_firstPageRows : 0;
}

QVariant RecordSet::cachedValueAt(int row, int column, bool *pending)
{
    if (pending)
        *pending = false;
    if (!m_background)
        return valueAt(row, column);
    if (!m_open || row < 0 || row >= shownRowCount() || column < 0 || column >= m_statement.fields().size())
        return {};
    if (const RecordPages::Row *values = m_pages.keptRow(row))
        return values->value(column);
    if (pending)
        *pending = true;
    askForPage(row / RecordPages::pageSize);
    return {};
}

void RecordSet::waitForFigures() const
{
    if (!m_open || !m_background || m_figureFields.isEmpty() || m_knownFigures.size() == m_figureFields.size())
        return;
    auto *self = const_cast<RecordSet *>(this);
    if (m_countWithFigures) {
        // They come with the count: both are read here.
        const QVector<QVector<QVariant>> rows = readHere(m_statement.countAndSumsText(m_figureFields));
        m_background->cancel(self, CountKey);
        self->takeCountAndFigures(rows);
        return;
    }
    const QVector<QVector<QVariant>> rows = readHere(m_statement.sumsText(m_figureFields));
    m_background->cancel(self, FiguresKey);
    self->takeFigures(rows);
}

QVector<QVector<QVariant>> RecordSet::readHere(const QString &sql, const RecordStatement::Bindings &extra) const
{
    QVector<QVector<QVariant>> rows;
    m_statement.select(database(), sql, extra, [&rows](QSqlQuery &query) {
        const int columns = query.record().count();
        while (query.next()) {
            QVector<QVariant> row;
            row.reserve(columns);
            for (int column = 0; column < columns; ++column)
                row << query.value(column);
            rows << row;
        }
    });
    return rows;
}

std::optional<double> RecordSet::figure(const QString &field)
{
    if (!m_open)
        return std::nullopt;
    if (!m_background)
        return sum(field);
    const auto known = m_knownFigures.constFind(field.toUpper());
    if (known == m_knownFigures.cend())
        return std::nullopt;
    return known.value();
}

void RecordSet::refresh()
{
    close();
    open();
}

RecordPages::Row RecordSet::completed(RecordPages::Row row) const
{
    const QStringList &fields = m_statement.fields();
    if (fields.size() > m_statement.statementColumns()) {
        const int kol = fieldIndex(QStringLiteral("Kol"));
        const int price = fieldIndex(QStringLiteral("Price"));
        row << QVariant(Values::summa(kol >= 0 ? row.value(kol) : QVariant(), price >= 0 ? row.value(price) : QVariant()));
    }
    return row;
}

RecordSet::PageRead RecordSet::pageRead(int offset, int count) const
{
    if (!m_keys.isEmpty() && offset < m_keys.size()) {
        const QVector<qint64> keys = m_keys.mid(offset, count);
        return {m_statement.rowsOfKeysText(RecordPages::pageSize), RecordStatement::keyValues(keys, RecordPages::pageSize), false,
                keys};
    }
    // Stepping over the rows before a page costs as many rows: past the middle, fewer are stepped
    // over from the end.
    if (m_countKnown && offset > m_rowCount / 2 && offset < m_rowCount) {
        const QString fromEnd = m_statement.pageTextFromEnd();
        if (!fromEnd.isEmpty()) {
            const int end = std::min(offset + count, m_rowCount);
            return {fromEnd, RecordStatement::pageValues(end - offset, m_rowCount - end), true, {}};
        }
    }
    return {m_statement.pageText(), RecordStatement::pageValues(count, offset), false, {}};
}

QVector<RecordPages::Row> RecordSet::readRows(int offset, int count) const
{
    QVector<RecordPages::Row> rows;
    const QStringList &fields = m_statement.fields();
    const int statementColumns = m_statement.statementColumns();
    const PageRead page = pageRead(offset, count);
    m_statement.select(database(), page.sql, page.paging, [&](QSqlQuery &query) {
        while (query.next()) {
            RecordPages::Row row;
            row.reserve(fields.size());
            for (int column = 0; column < statementColumns; ++column)
                row << query.value(column);
            rows << completed(std::move(row));
        }
    });
    return pageRows(page, std::move(rows));
}

QVector<RecordPages::Row> RecordSet::pageRows(const PageRead &read, QVector<RecordPages::Row> rows) const
{
    if (read.fromEnd)
        std::reverse(rows.begin(), rows.end());
    if (read.keys.isEmpty())
        return rows;
    // Rows by key come in no order: each takes its key's place. A row gone since its key was read
    // (deleted, or no longer passing the filter) leaves its place empty until the next refresh.
    const int key = fieldIndex(m_statement.keyField());
    QHash<qint64, int> places;
    for (int i = 0; i < read.keys.size(); ++i)
        places.insert(read.keys.at(i), i);
    QVector<RecordPages::Row> ordered(read.keys.size(), RecordPages::Row(m_statement.fields().size()));
    for (RecordPages::Row &row : rows) {
        const auto place = places.constFind(row.value(key).toLongLong());
        if (place != places.cend())
            ordered[place.value()] = std::move(row);
    }
    return ordered;
}

void RecordSet::takeKeys(const QVector<qint64> &keys)
{
    m_keys = keys;
    // The keys are the rows as they are now: a write since the count changes their number.
    if (m_keys.size() != m_rowCount) {
        m_rowCount = int(m_keys.size());
        emit rowCountRead(m_rowCount);
        if (m_currentRow >= m_rowCount) {
            m_currentRow = m_rowCount - 1;
            emit currentRowChanged(m_currentRow);
        }
    }
}

QVariant RecordSet::valueAt(int row, int column) const
{
    // A handler asking for a row the rows shown do not reach waits for the count.
    if (m_background && m_open && (row >= shownRowCount() || !m_firstPageKnown))
        settle();
    if (!m_open || row < 0 || row >= shownRowCount() || column < 0 || column >= m_statement.fields().size())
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
    // The current row is known once the first page is.
    waitForFirstPage();
    return valueAt(m_currentRow, fieldIndex(field));
}

bool RecordSet::moveTo(int row)
{
    if (m_background && m_open && (row >= shownRowCount() || !m_firstPageKnown))
        settle();
    const int rows = shownRowCount();
    if (!m_open || rows == 0)
        return false;
    const int target = std::clamp(row, 0, rows - 1);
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
    // The last row of rows still being counted is gone to when they are: the window does not wait.
    if (m_background && m_open && !isSettled()) {
        m_lastWhenCounted = true;
        return true;
    }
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
    if (const auto known = m_knownFigures.constFind(field.toUpper()); known != m_knownFigures.cend())
        return known.value();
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
    if (!m_open || from >= rowCount())
        return -1;
    return RecordSearch::firstRow(database(), m_statement, anyOf, from);
}
