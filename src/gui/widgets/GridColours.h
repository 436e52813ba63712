#pragma once

#include <QColor>
#include <QList>

class GridView;
class QPalette;
class QWidget;

// The colours a data grid's owner gives its cells, its titles and its footer, each an invalid
// colour for the style's own, and how they are laid on the palettes of the grid's parts.
struct GridColours {
    QColor cells;
    QColor titles;
    QColor footer;

    // Lays the colours on the views, the filter row and the footer, over the grid's own palette.
    void apply(const QPalette &grid, const QList<GridView *> &views, QWidget &filterRow, QWidget &footerRow) const;
};
