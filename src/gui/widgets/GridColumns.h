#pragma once

#include "storage/FilterEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// What the owner of a data grid says about one column.
struct GridColumnSpec {
    // How the column's filter cell is shown and how its text is read. A List cell is a drop-down
    // of the column's values, the field equal to the value picked; the others are line edits:
    // Text, the field containing the typed text; Number and Date, the field equal to the typed
    // number or day (dd.MM.yyyy).
    using FilterCell = FilterEntry::Kind;
    enum class Footer { None, StaticText, Sum };

    QString field = {}; // model field shown; each field at most once per grid
    QString title = {}; // empty: the field name
    int width = -1;     // -1: the grid's default width
    FilterCell filter = FilterCell::None;
    bool sortable = true;
    Footer footer = Footer::None;
    QString footerText = {}; // shown by a StaticText footer
    Qt::Alignment footerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool footerWordWrap = false;
    bool tooltipWhenNarrow = false;
    Qt::Alignment valueAlignment = {}; // empty: the model's or the default alignment
    int minimumWidth = 60;
    bool visible = true;

    // The title, or the field name when there is none.
    QString shownTitle() const { return title.isEmpty() ? field : title; }
};

// The columns of a data grid, apart from any window: which model column each grid column shows,
// which columns are shown and frozen, the widths they are given and their sort markers.
// Grid columns are numbered in display order; model columns as the model numbers them.
class GridColumns {
public:
    // New columns, none matched to a model yet, without sort markers.
    void setSetups(const QList<GridColumnSpec> &setups);
    int count() const { return int(m_columns.size()); }
    const GridColumnSpec &setup(int column) const { return m_columns.at(column).setup; }
    // The first column whose field equals `field` by GridLogic::fieldKey().
    std::optional<int> indexOf(const QString &field) const;

    // Matches each column to the model column of its field, the model's fields given in the
    // model's order. A column whose field the model lacks, or shows already through an earlier
    // column, has no model column.
    void mapToModel(const QStringList &modelFields);
    // -1 when the column has no model column.
    int modelColumn(int column) const { return m_columns.at(column).modelColumn; }
    // The grid column that shows the model column, none when no column does.
    std::optional<int> ofModelColumn(int modelColumn) const;

    void setVisible(int column, bool visible);
    // Shown on screen: visible and matched to a model column.
    bool isShown(int column) const;
    // The shown columns, in display order.
    QList<int> shownColumns() const;

    // The first `count` shown columns are frozen; hidden and unmatched ones do not count.
    void setFrozenCount(int count);
    int frozenCount() const { return m_frozenCount; }
    bool isFrozen(int column) const { return m_columns.at(column).frozen; }
    // The model columns of the frozen columns, in display order.
    QList<int> frozenModelColumns() const;

    void setWidth(int column, int width);
    // The set width (`defaultWidth` when none is set), never under the column's minimum.
    int givenWidth(int column, int defaultWidth) const;
    struct Width {
        int modelColumn;
        int width;
        bool operator==(const Width &) const = default;
    };
    // The given widths of the columns matched to a model column.
    QList<Width> givenWidths(int defaultWidth) const;
    // Widths of the shown columns that fill `available` pixels in proportion to their given
    // widths, none under its minimum (see GridLogic::fitWidths).
    QList<Width> fittedWidths(int available, int defaultWidth) const;

    std::optional<Qt::SortOrder> marker(int column) const { return m_columns.at(column).marker; }
    void setMarker(int column, std::optional<Qt::SortOrder> marker);
    void clearMarkers();

private:
    struct Column {
        GridColumnSpec setup = {};
        QString key = {}; // the field by GridLogic::fieldKey()
        int modelColumn = -1;
        bool frozen = false;
        std::optional<Qt::SortOrder> marker = {};
    };

    void resolveFrozen();

    QList<Column> m_columns;
    QList<int> m_gridColumnOfModel; // model column -> grid column, -1 for none
    int m_frozenCount = 0;
};
