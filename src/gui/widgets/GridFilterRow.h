#pragma once

#include "gui/widgets/GridBand.h"
#include "gui/widgets/GridColumns.h"
#include "storage/FilterEntry.h"

#include <QList>
#include <QMap>

class QAbstractItemModel;

// The filter row of a data grid, laid over the band the titles keep free under them: a cell for
// each column that has a filter cell, a drop-down for a List column and a line edit for the
// others. Enter in a cell, or a value picked from a drop-down, applies the filter. As a child of
// the grid, not of a view, it lets assistive technology find the cells among the grid's parts.
class GridFilterRow : public GridBand {
    Q_OBJECT

public:
    explicit GridFilterRow(QWidget *grid);

    // New cells for new columns; the texts of the old ones are gone.
    void setColumns(const QList<GridColumnSpec> &setups);

    void setRowVisible(bool visible);
    bool isRowVisible() const { return m_rowVisible; }
    // The height the band under the titles is to have: the tallest cell's, 0 when the row is
    // hidden or no column has a filter cell.
    int bandHeight() const;
    // Lays the row over `band` (in the grid's coordinates) and each cell over its column. The row
    // shows when the band has room and the titles are shown.
    void place(const QRect &band, bool titlesShown, const QList<GridCellPlace> &places, int frozenWidth);

    // The values a List cell offers. The model is not owned.
    void setListModel(int column, QAbstractItemModel *model, int modelColumn);
    // Empty for a column without a filter cell.
    QString text(int column) const;
    // Sets a cell's text without applying it.
    void setText(int column, const QString &text);
    // Field -> text of every cell that is not empty.
    QMap<QString, QString> texts() const;
    // The cells of the columns that have one, each of the kind its column describes, with its text.
    QList<FilterEntry> entries() const;
    void clearTexts();

    // Tab goes through the cells from left to right, then to `next`.
    void chainTabOrder(QWidget *next);

signals:
    void applied();
    // A cell of the column has taken the focus.
    void cellFocused(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<FilterEntry> m_columns; // in grid order: each column's field, title and kind of cell, no text
    bool m_rowVisible = true;
};
