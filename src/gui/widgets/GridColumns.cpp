/*
 * Keeps a grid's columns as plain data and answers in two numberings, display order and model
 * order. setSetups() comes first, then mapToModel() ties the columns to a model; until then no
 * column counts as shown. Which columns are frozen follows from visibility, matching and the
 * frozen count, so each method that changes one of these ends in resolveFrozen().
 */
#include "gui/widgets/GridColumns.h"

#include "gui/widgets/GridLogic.h"

#include <algorithm>

void GridColumns::setSetups(const QList<GridColumnSpec> &setups)
{
    m_columns.clear();
    m_columns.reserve(setups.size());
    for (const GridColumnSpec &setup : setups)
        m_columns << Column{.setup = setup, .key = GridLogic::fieldKey(setup.field)};
    // The old entries are numbers of the replaced columns, so ofModelColumn() must answer none
    // until mapToModel() runs again.
    m_gridColumnOfModel.fill(-1);
    resolveFrozen();
}

std::optional<int> GridColumns::indexOf(const QString &field) const
{
    const QString key = GridLogic::fieldKey(field);
    const auto found =
        std::find_if(m_columns.begin(), m_columns.end(), [&key](const Column &column) { return column.key == key; });
    if (found == m_columns.end())
        return std::nullopt;
    return int(found - m_columns.begin());
}

void GridColumns::mapToModel(const QStringList &modelFields)
{
    // Each match is written in both directions. With model fields A, B and grid columns B, A, B,
    // the map becomes {1, 0} and the third column keeps -1.
    m_gridColumnOfModel = QList<int>(modelFields.size(), -1);
    for (int index = 0; index < count(); ++index) {
        Column &column = m_columns[index];
        column.modelColumn = -1;
        const std::optional<int> modelColumn = GridLogic::indexOfField(modelFields, column.setup.field);
        if (!modelColumn || m_gridColumnOfModel[*modelColumn] >= 0)
            continue; // not in the model, or the field is already shown by an earlier column
        column.modelColumn = *modelColumn;
        m_gridColumnOfModel[*modelColumn] = index;
    }
    resolveFrozen();
}

std::optional<int> GridColumns::ofModelColumn(int modelColumn) const
{
    // value() gives -1 for a number outside the map too, so a negative or too large model column
    // is none.
    const int index = m_gridColumnOfModel.value(modelColumn, -1);
    if (index < 0)
        return std::nullopt;
    return index;
}

void GridColumns::setVisible(int column, bool visible)
{
    m_columns[column].setup.visible = visible;
    resolveFrozen();
}

bool GridColumns::isShown(int column) const
{
    const Column &shown = m_columns.at(column);
    return shown.modelColumn >= 0 && shown.setup.visible;
}

QList<int> GridColumns::shownColumns() const
{
    QList<int> shown;
    for (int column = 0; column < count(); ++column) {
        if (isShown(column))
            shown << column;
    }
    return shown;
}

void GridColumns::setFrozenCount(int count)
{
    m_frozenCount = std::max(count, 0);
    resolveFrozen();
}

QList<int> GridColumns::frozenModelColumns() const
{
    QList<int> frozen;
    for (const Column &column : m_columns) {
        if (column.frozen)
            frozen << column.modelColumn;
    }
    return frozen;
}

void GridColumns::setWidth(int column, int width)
{
    m_columns[column].setup.width = width;
}

int GridColumns::givenWidth(int column, int defaultWidth) const
{
    const GridColumnSpec &setup = m_columns.at(column).setup;
    // The minimum also holds for the default: no set width, a default of 50 and a minimum of 60
    // give 60. A set width of 0 counts as none.
    return std::max(setup.width > 0 ? setup.width : defaultWidth, setup.minimumWidth);
}

QList<GridColumns::Width> GridColumns::givenWidths(int defaultWidth) const
{
    QList<Width> given;
    for (int column = 0; column < count(); ++column) {
        // Hidden columns are included as long as they are matched.
        if (modelColumn(column) >= 0)
            given << Width{modelColumn(column), givenWidth(column, defaultWidth)};
    }
    return given;
}

QList<GridColumns::Width> GridColumns::fittedWidths(int available, int defaultWidth) const
{
    const QList<int> shown = shownColumns();
    QList<int> wanted;
    QList<int> minimums;
    for (const int column : shown) {
        wanted << givenWidth(column, defaultWidth);
        minimums << setup(column).minimumWidth;
    }
    // Wanted widths, minimums and results run parallel to the shown columns, which is why one
    // index serves them all below.
    const QList<int> widths = GridLogic::fitWidths(wanted, minimums, available);
    QList<Width> fitted;
    for (int i = 0; i < shown.size(); ++i)
        fitted << Width{modelColumn(shown[i]), widths[i]};
    return fitted;
}

void GridColumns::setMarker(int column, std::optional<Qt::SortOrder> marker)
{
    m_columns[column].marker = marker;
}

void GridColumns::clearMarkers()
{
    for (Column &column : m_columns)
        column.marker.reset();
}

void GridColumns::resolveFrozen()
{
    // Only a shown column uses up the count: with a count of 2 and columns shown, hidden, shown,
    // shown, the first and third are frozen.
    int frozenLeft = m_frozenCount;
    for (int column = 0; column < count(); ++column) {
        m_columns[column].frozen = frozenLeft > 0 && isShown(column);
        if (m_columns[column].frozen)
            --frozenLeft;
    }
}
