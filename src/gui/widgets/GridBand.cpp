/*
 * Keeps a row of cell widgets aligned with grid columns, split between a frozen and a scrolling
 * holder. setCells() replaces the widgets, and placeCells() then moves each into the holder its
 * column needs and sets its geometry and visibility. New cells therefore need a placeCells() call
 * before they line up.
 */
#include "gui/widgets/GridBand.h"

#include <algorithm>

GridBand::GridBand(const QString &name, const QString &accessibleName, const QString &holderPrefix, QWidget *parent)
    : QWidget(parent), m_frozenCells(new QWidget(this)), m_scrollingCells(new QWidget(this))
{
    setObjectName(name);
    setAccessibleName(accessibleName);
    setAutoFillBackground(true);
    hide();
    m_frozenCells->setObjectName(holderPrefix + QStringLiteral("FrozenCells"));
    m_scrollingCells->setObjectName(holderPrefix + QStringLiteral("ScrollingCells"));
}

void GridBand::setCells(QList<QWidget *> cells)
{
    for (QWidget *cell : std::as_const(m_cells)) {
        if (!cell)
            continue;
        cell->removeEventFilter(this);
        // The old cell lives on until its deferred deletion, so it gives up its name to avoid a
        // clash with a new cell.
        cell->setObjectName({});
        cell->hide();
        cell->deleteLater();
    }
    m_cells = std::move(cells);
}

void GridBand::placeCells(const QList<GridCellPlace> &places, int left, int frozenWidth, int width)
{
    const int height = this->height();
    m_frozenCells->setGeometry(left, 0, frozenWidth, height);
    // With width 300 and frozenWidth 120 this holder gets 180; with frozenWidth 400 it gets 0, not
    // a negative width.
    m_scrollingCells->setGeometry(left + frozenWidth, 0, std::max(0, width - frozenWidth), height);

    bool moved = false;
    for (int column = 0; column < m_cells.size(); ++column) {
        QWidget *cell = m_cells[column];
        QWidget *holder = places.value(column).frozen ? m_frozenCells : m_scrollingCells;
        if (cell && cell->parentWidget() != holder) {
            // setParent() also hides the cell; the last loop shows it again where needed.
            cell->setParent(holder);
            moved = true;
        }
    }
    if (moved) {
        // Assistive technology lists a holder's cells in the order of its children: left to right.
        for (QWidget *cell : std::as_const(m_cells)) {
            if (cell)
                cell->raise();
        }
    }

    for (int column = 0; column < m_cells.size(); ++column) {
        QWidget *cell = m_cells[column];
        if (!cell)
            continue;
        const GridCellPlace place = places.value(column);
        cell->setGeometry(place.left, 0, place.width, height);
        cell->setVisible(place.shown && height > 0);
    }
}
