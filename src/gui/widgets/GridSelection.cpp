#include "gui/widgets/GridSelection.h"

#include "gui/widgets/GridColumns.h"
#include "gui/widgets/GridView.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

GridSelection::GridSelection(GridView &view, const GridColumns &columns) : m_view(view), m_columns(columns) {}

void GridSelection::setModel(QAbstractItemModel *model)
{
    m_model = model;
}

QAbstractItemModel *GridSelection::model() const
{
    return m_model;
}

void GridSelection::setWheelMovesCurrentRow(bool on)
{
    m_wheelMovesRow = on;
    m_wheelAngle = 0;
}

bool GridSelection::moveByWheel(QWheelEvent *wheel)
{
    const QPoint angle = wheel->angleDelta();
    if (angle.y() == 0 || std::abs(angle.x()) > std::abs(angle.y()))
        return false; // sideways the view scrolls as usual
    // A fine-grained wheel sends parts of a notch; the row moves once a whole notch is turned.
    m_wheelAngle += angle.y();
    const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        setCurrentRow(std::max(currentRow() - notches, 0)); // turning away from oneself moves down
    wheel->accept();
    return true;
}

int GridSelection::currentRow() const
{
    const QItemSelectionModel *selection = m_view.selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

void GridSelection::setCurrentRow(int row)
{
    QItemSelectionModel *selection = m_view.selectionModel();
    if (!m_model || !selection)
        return;
    if (row < 0) {
        selection->clear();
        return;
    }
    while (row >= m_model->rowCount() && m_model->canFetchMore({})) {
        const int before = m_model->rowCount();
        m_model->fetchMore({});
        if (m_model->rowCount() == before)
            break;
    }
    row = std::min(row, m_model->rowCount() - 1);
    if (row < 0)
        return;
    // Keep the column of the current cell, so the view does not jump sideways.
    int column = selection->currentIndex().column();
    if (column < 0 || m_view.isColumnHidden(column)) {
        const QList<int> shown = m_columns.shownColumns();
        column = shown.isEmpty() ? 0 : m_columns.modelColumn(shown.first());
    }
    // The selection is over the model the views show, the grid's titled one.
    const QModelIndex index = selection->model()->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view.scrollTo(index);
}
