#pragma once

#include <QPointer>

class GridColumns;
class GridView;
class QAbstractItemModel;
class QWheelEvent;

// The current row of a data grid, which is all of its selection: one whole row, shared by the main
// view and the frozen columns' view. Moving to a row fetches the rows of a lazy model up to it; the
// mouse wheel over the cells may move the current row instead of scrolling.
class GridSelection {
public:
    // The view shows the owner's model through the grid's titled model; the columns say which of
    // its columns are shown.
    GridSelection(GridView &view, const GridColumns &columns);

    // The owner's model, whose rows are fetched. Not owned.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;

    // -1 when there is no current row.
    int currentRow() const;
    // Selects the row (fetching rows of a lazy model as needed) and scrolls to it.
    void setCurrentRow(int row);

    // On: turning the wheel over the cells moves the current row, one row a notch. Off: the wheel scrolls.
    void setWheelMovesCurrentRow(bool on);
    bool wheelMovesCurrentRow() const { return m_wheelMovesRow; }
    // A turn of the wheel over the cells: moves the current row and takes the event, or leaves a
    // sideways turn to the view (false).
    bool moveByWheel(QWheelEvent *wheel);

private:
    GridView &m_view;
    const GridColumns &m_columns;
    QPointer<QAbstractItemModel> m_model;
    int m_wheelAngle = 0; // the part of a wheel notch not yet turned into a row move
    bool m_wheelMovesRow = false;
};
