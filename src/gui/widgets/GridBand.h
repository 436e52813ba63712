#pragma once

#include <QList>
#include <QWidget>

// Where a grid column's cell lies in a band: its left edge in its holder and its width. A column
// that is not shown has no width and its cell is hidden.
struct GridCellPlace {
    int left = 0;
    int width = 0;
    bool frozen = false;
    bool shown = false;
};

// A row of cells under a data grid's columns, at most one cell a column: the cells of frozen
// columns lie in a holder that stays in place, the others in one that scrolls with the columns.
class GridBand : public QWidget {
    Q_OBJECT

protected:
    // Hidden until placed. The holders are named <holderPrefix>FrozenCells and
    // <holderPrefix>ScrollingCells.
    GridBand(const QString &name, const QString &accessibleName, const QString &holderPrefix, QWidget *parent);

    // Where new cells are made; placeCells() moves those of frozen columns.
    QWidget *scrollingCells() const { return m_scrollingCells; }
    // One entry a column, null for a column without a cell. The cells given before are hidden,
    // lose their names and are deleted later: a cell's own signal may have led here.
    void setCells(QList<QWidget *> cells);
    QWidget *cell(int column) const { return m_cells.value(column); }
    const QList<QWidget *> &cells() const { return m_cells; }

public:
    // Lays the holders side by side from `left`, `width` wide together and as high as the band,
    // and each cell over its column (one place a column).
    void placeCells(const QList<GridCellPlace> &places, int left, int frozenWidth, int width);

private:
    QWidget *m_frozenCells;
    QWidget *m_scrollingCells;
    QList<QWidget *> m_cells; // owned through the holders
};
