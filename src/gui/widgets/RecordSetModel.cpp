/*
 * Presents a record set as a table model whose row count follows what the record set has read.
 * Signals drive it: opening and closing reset the views, while page and count reads go through
 * followShownRows(), which brings m_shownRows, the count the views have been told of, up to date.
 * data() answers from the record set and turns read failures into empty cells. cellsShowing()
 * works the other way round, from a typed text to filters for the cells that show it.
 */
#include "gui/widgets/RecordSetModel.h"

#include "gui/widgets/GridRoles.h"
#include "storage/Failure.h"
#include "storage/RecordSet.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

RecordSetModel::RecordSetModel(RecordSet &recordSet, QObject *parent) : QAbstractTableModel(parent), m_recordSet(recordSet)
{
    // Every reopening shows the tables as they are now: the views start over.
    const auto reset = [this] {
        // The count changes between the begin and end calls, so the views never meet a new count
        // that was not announced.
        beginResetModel();
        m_shownRows = m_recordSet.shownRowCount();
        endResetModel();
    };
    connect(&m_recordSet, &RecordSet::opened, this, reset);
    connect(&m_recordSet, &RecordSet::closed, this, reset);
    connect(&m_recordSet, &RecordSet::firstPageRead, this, &RecordSetModel::followShownRows);
    connect(&m_recordSet, &RecordSet::rowCountRead, this, &RecordSetModel::followShownRows);
    connect(&m_recordSet, &RecordSet::rowsRead, this, [this](int first, int last) {
        // New rows are announced first, since dataChanged may name only rows the views know. If
        // rows 0 to 99 were read but 60 are shown, last becomes 59.
        followShownRows();
        last = std::min(last, m_shownRows - 1);
        if (first <= last && columnCount() > 0)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    });
    // Covers a record set opened before this model was connected to it.
    m_shownRows = m_recordSet.shownRowCount();
}

void RecordSetModel::followShownRows()
{
    // Growing from 50 to 80 rows inserts rows 50 to 79, and shrinking back removes the same ones.
    // An unchanged count emits nothing, so several signals may safely lead here for one read.
    const int shown = m_recordSet.shownRowCount();
    if (shown > m_shownRows) {
        beginInsertRows({}, m_shownRows, shown - 1);
        m_shownRows = shown;
        endInsertRows();
    } else if (shown < m_shownRows) {
        beginRemoveRows({}, shown, m_shownRows - 1);
        m_shownRows = shown;
        endRemoveRows();
    }
}

void RecordSetModel::setForm(const QString &field, Form form)
{
    // Upper case here and in form() makes the lookup ignore the case of field names; a field with
    // no form set counts as Text.
    m_forms.insert(field.toUpper(), form);
}

RecordSetModel::Form RecordSetModel::form(const QString &field) const
{
    return m_forms.value(field.toUpper(), Form::Text);
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    // Gives the announced count, not the record set's current one, which may already differ before
    // followShownRows() has run. A cell has no child rows.
    return parent.isValid() || !m_recordSet.isOpen() ? 0 : m_shownRows;
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_recordSet.fieldNames().size());
}

Qt::Alignment RecordSetModel::alignment(Form form)
{
    return form == Form::Number || form == Form::Money ? Qt::AlignRight : Qt::AlignLeft;
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    // Views read while they paint: a failed read shows an empty cell and is reported by the record
    // set once; the rows of its other pages wait for the next opening instead of the lock again.
    if (index.isValid() && !m_recordSet.rowAvailable(index.row()))
        return {};
    // Qt calls this from its own painting and event code, which exceptions must not pass through.
    try {
        return cellData(index, role);
    } catch (const Failure &failure) {
        m_recordSet.reportReadFailure(failure.message());
    } catch (const std::exception &error) {
        m_recordSet.reportReadFailure(QString::fromLocal8Bit(error.what()));
    }
    return {};
}

QVariant RecordSetModel::cellData(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QString field = m_recordSet.fieldNames().value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    // An editable drop-down list shows and takes the edit text of the item picked.
    case Qt::EditRole: return TextForms::display(m_recordSet.cachedValueAt(index.row(), index.column()), form(field));
    case GridRoles::RawValueRole: return m_recordSet.cachedValueAt(index.row(), index.column());
    case Qt::TextAlignmentRole: return int(alignment(form(field)) | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both roles give the plain field name; a section out of range gives an empty one.
    if (role == GridRoles::FieldNameRole || role == Qt::DisplayRole)
        return m_recordSet.fieldNames().value(section);
    return {};
}

QList<Filter> RecordSetModel::cellsShowing(const QStringList &fields, const QString &text, Qt::CaseSensitivity sensitivity) const
{
    // The text is parsed once and then tried against the form of each field. A field whose form
    // the text does not fit adds no filter, so the list can come back empty.
    double number = 0;
    const bool isNumber = TextForms::parseNumber(text, &number);
    QDateTime moment;
    const bool isMoment = TextForms::parseDateTime(text, &moment);
    // Midnight stands for the whole day, so a moment typed as exactly 00:00 is treated like a
    // date.
    const bool isDay = isMoment && moment.time() == QTime(0, 0);
    using Op = Condition::Op;
    QList<Filter> filters;
    for (const QString &field : fields) {
        switch (form(field)) {
        case Form::Text:
            filters << Filter{{field, sensitivity == Qt::CaseSensitive ? Op::ContainsMatchingCase : Op::Contains, text}};
            break;
        case Form::Number:
            if (isNumber)
                filters << Filter{{field, Op::Equal, number}};
            break;
        // A typed 12.30 takes amounts from 12.295 up to, but not including, 12.305.
        case Form::Money:
            // Shown rounded to kopecks: every amount that rounds to the typed one.
            if (isNumber)
                filters << Filter{{field, Op::GreaterOrEqual, number - 0.005}, {field, Op::Less, number + 0.005}};
            break;
        case Form::Date:
            // A moment with a time of day cannot be what a Date cell shows, so it adds nothing.
            if (isDay)
                filters << Filter{{field, Op::Equal, Values::dateToStored(moment.date())}};
            break;
        case Form::DateTime:
            // 5 March takes everything from its midnight up to, but not including, that of 6
            // March; 5 March 14:30 has to match exactly.
            if (isDay)
                filters << Filter{{field, Op::GreaterOrEqual, Values::dateTimeToStored(moment)},
                                  {field, Op::Less, Values::dateTimeToStored(moment.addDays(1))}};
            else if (isMoment)
                filters << Filter{{field, Op::Equal, Values::dateTimeToStored(moment)}};
            break;
        }
    }
    return filters;
}
