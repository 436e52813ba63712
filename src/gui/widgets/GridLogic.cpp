/*
 * Holds the grid's calculations, free of any widget. indexOfField() and SortToggle both compare
 * names through fieldKey(), so a name differing only in case is the same column to either.
 * fitWidths() works on plain numbers, and findRow() reaches its data through the model interface
 * and may make the model load more rows.
 */
#include "gui/widgets/GridLogic.h"

#include <QAbstractItemModel>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace GridLogic {

QString fieldKey(const QString &field)
{
    static const QLocale russian(QLocale::Russian);
    return russian.toUpper(field);
}

std::optional<int> indexOfField(const QStringList &fields, const QString &name)
{
    const QString key = fieldKey(name);
    for (int i = 0; i < fields.size(); ++i) {
        if (fieldKey(fields.at(i)) == key)
            return i;
    }
    return std::nullopt;
}

Qt::SortOrder SortToggle::click(const QString &field)
{
    const QString key = fieldKey(field);
    // Clicks on "Kol", "KOL" and "Name" give ascending, descending, ascending. An empty name never
    // counts as a repeated click, so it gets ascending each time.
    if (key == m_fieldKey && !m_fieldKey.isEmpty()) {
        m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_fieldKey = key;
        m_order = Qt::AscendingOrder;
    }
    return m_order;
}

void SortToggle::reset()
{
    m_fieldKey.clear();
    m_order = Qt::AscendingOrder;
}

QList<int> fitWidths(const QList<int> &wanted, const QList<int> &minimums, int available)
{
    const qsizetype count = wanted.size();
    Q_ASSERT(minimums.size() == count);
    if (count == 0)
        return {};
    const int minimumSum = std::accumulate(minimums.begin(), minimums.end(), 0);
    // Past this point the minimums leave room to spare, so the columns not yet pinned can never
    // all fall below theirs, and the weight in the loop stays above zero.
    if (minimumSum >= available)
        return minimums;

    // Scale the columns not pinned at their minimum; pin those that would fall below it and repeat.
    QList<bool> pinned(count, false);
    QList<double> exact(count, 0.0);
    bool changed = true;
    // Wanted 100, 100, 300 with minimums 80, 10, 10 in 300 pixels first gives 60, 60, 180. The
    // first column is pinned at 80, and the other 220 pixels are shared again as 55 and 165.
    while (changed) {
        changed = false;
        double room = available;
        double weight = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (pinned[i])
                room -= minimums[i];
            else
                weight += std::max(wanted[i], 1);
        }
        for (qsizetype i = 0; i < count; ++i) {
            if (pinned[i]) {
                exact[i] = minimums[i];
                continue;
            }
            exact[i] = room * std::max(wanted[i], 1) / weight;
            if (exact[i] < minimums[i]) {
                pinned[i] = true;
                changed = true;
            }
        }
    }

    // Round down, then hand the pixels left over to the largest fractions so the sum is exact.
    QList<int> widths(count);
    QList<qsizetype> order(count);
    int used = 0;
    for (qsizetype i = 0; i < count; ++i) {
        widths[i] = static_cast<int>(std::floor(exact[i]));
        used += widths[i];
        order[i] = i;
    }
    // Three equal columns in 100 pixels round down to 33 each, and the pixel left goes to the
    // first, as the stable sort keeps equal fractions in column order.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return exact[a] - widths[a] > exact[b] - widths[b]; });
    for (qsizetype k = 0; used < available; k = (k + 1) % count, ++used)
        ++widths[order[k]];
    return widths;
}

std::optional<int> findRow(QAbstractItemModel &model, const QList<int> &columns, int fromRow, const QString &text,
                           Qt::CaseSensitivity sensitivity, const CellText &cellText)
{
    if (text.isEmpty() || columns.isEmpty())
        return std::nullopt;
    const CellText textOf = cellText ? cellText : [](const QModelIndex &index) { return index.data(Qt::DisplayRole).toString(); };
    for (int row = std::max(fromRow, 0);; ++row) {
        // A loop, because one fetch may add rows and still not reach this one.
        while (row >= model.rowCount() && model.canFetchMore({})) {
            const int before = model.rowCount();
            model.fetchMore({});
            if (model.rowCount() == before)
                break; // the model claims more but gave none: stop rather than spin
        }
        if (row >= model.rowCount())
            return std::nullopt;
        for (const int column : columns) {
            const QModelIndex index = model.index(row, column);
            if (index.isValid() && textOf(index).contains(text, sensitivity))
                return row;
        }
    }
}

} // namespace GridLogic
