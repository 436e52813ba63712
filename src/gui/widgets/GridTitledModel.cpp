/*
 * Passes the owner's model through unchanged except for the displayed column headers, which come
 * from the grid's column setups; a column the grid has no setup for keeps the source model's
 * header.
 */
#include "gui/widgets/GridTitledModel.h"

#include "gui/widgets/GridColumns.h"

GridTitledModel::GridTitledModel(const GridColumns &columns, QObject *parent) : QIdentityProxyModel(parent), m_columns(columns) {}

QVariant GridTitledModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const std::optional<int> column = m_columns.ofModelColumn(section))
            return m_columns.setup(*column).shownTitle();
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

void GridTitledModel::titlesChanged()
{
    // An empty model has no last section to name.
    if (const int columns = columnCount(); columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}
