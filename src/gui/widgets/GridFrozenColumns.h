#pragma once

#include "gui/widgets/GridBand.h"
#include "gui/widgets/GridColumns.h"

#include <QList>
#include <QObject>

class GridView;
class QAbstractItemModel;

// The frozen leading columns, by Qt's frozen-column technique: a second view laid over the main
// view's left edge shows them and shares the model, the selection, the vertical scrolling, the
// row heights and the column widths with the main view, which scrolls its other columns under it.
class GridFrozenColumns : public QObject {
    Q_OBJECT

public:
    // The overlay view is a child of `main`, named "frozenView".
    GridFrozenColumns(GridView &main, QObject *parent);

    GridView *view() const { return m_overlay; }
    // Both views show the model through one selection, the main view's.
    void showModel(QAbstractItemModel *model);
    // Every row of both views takes this height.
    void setRowHeight(int height);

    // Both views' sections follow the columns: the grid's columns first, in the grid's order, the
    // model's other columns after, hidden; the overlay shows the frozen columns alone.
    void arrangeSections(const GridColumns &columns);
    // Whether the user can drag the borders of the columns.
    void setSectionsResizable(bool resizable);
    // The sections of both views take these widths.
    void resizeSections(const QList<GridColumns::Width> &widths);
    // The other view's section takes the size the user has given the section of `source`.
    void mirrorSection(GridView *source, int modelColumn, int size);

    // Lays the overlay over the frozen columns, or hides it when there are none.
    void updateGeometry(const GridColumns &columns);
    // The frozen columns' width together, at most the width of the main view's cells.
    int areaWidth(const GridColumns &columns) const;
    // Where each column's cells lie in the bands under the titles and in the footer: a frozen
    // column's from the frozen area's left edge, the others' from its right edge.
    QList<GridCellPlace> cellPlaces(const GridColumns &columns) const;

signals:
    // A section of one of the views has been resized, other than by this part's own arranging
    // and mirroring: the user dragged its border, or the grid held it at its minimum.
    void sectionResized(GridView *view, int modelColumn, int newSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridView &m_main;
    GridView *m_overlay;
    QWidget *m_rowTitles;       // the main view's row header, where the user drags a row border
    int m_draggedRowHeight = 0; // a row border the user is dragging; 0 when none
    bool m_arranging = false;   // the sections' changes are ours, not the user's
};
