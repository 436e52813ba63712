#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QModelIndex;

// The data grid's rules that need no window: field lookup, sort toggling,
// width fitting and text search.
namespace GridLogic {

// The key two field names are compared by: upper case by Russian rules, so "кол" matches "КОЛ".
QString fieldKey(const QString &field);

// Index of the first field in `fields` equal to `name` by fieldKey(), none when there is no such field.
std::optional<int> indexOfField(const QStringList &fields, const QString &name);

// Which order a click on a column title asks for: the first click on a column asks ascending,
// each further click on the same column reverses the order.
class SortToggle {
public:
    Qt::SortOrder click(const QString &field);
    // Forget the last clicked column, so the next click on any column asks ascending again.
    void reset();

private:
    QString m_fieldKey;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

// Widths that fill `available` pixels exactly, in proportion to `wanted`, none under its minimum.
// When even the minimums do not fit, the minimums are returned (the grid then scrolls).
// `wanted` and `minimums` have the same length.
QList<int> fitWidths(const QList<int> &wanted, const QList<int> &minimums, int available);

// The text a cell shows; by default its DisplayRole as a string.
using CellText = std::function<QString(const QModelIndex &)>;

// The first row from `fromRow` on whose cell in one of `columns` contains `text`.
// Rows are asked for one by one; when the search reaches the rows loaded so far,
// more are fetched as long as the model can fetch more. None when no row matches or `text` is empty.
std::optional<int> findRow(QAbstractItemModel &model, const QList<int> &columns, int fromRow, const QString &text,
                           Qt::CaseSensitivity sensitivity, const CellText &cellText = {});

} // namespace GridLogic
