#include "gui/widgets/GridView.h"

#include "gui/widgets/GridHeader.h"

#include <QContextMenuEvent>
#include <QScrollBar>

GridView::GridView(QWidget *parent) : QTableView(parent), m_header(new GridHeader(this))
{
    setHorizontalHeader(m_header);
    // In the place of the view's own row header among its children: Qt hands a font change to
    // the children in that order, and one placed last can miss it while the view lays itself out.
    auto *rows = new GridRowHeader(this);
    rows->stackUnder(verticalHeader());
    setVerticalHeader(rows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false); // Tab leaves the grid instead of walking its cells
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false); // the owner sorts its record set
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Sizing to contents looks at the visible rows only, never at the whole (possibly lazy) model.
    m_header->setResizeContentsPrecision(0);
    verticalHeader()->setResizeContentsPrecision(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void GridView::setFrozenArea(QList<int> modelColumns, int width)
{
    m_frozenColumns = std::move(modelColumns);
    m_frozenWidth = width;
}

void GridView::ensureColumnVisible(int modelColumn)
{
    if (modelColumn < 0 || isColumnHidden(modelColumn) || m_frozenColumns.contains(modelColumn))
        return;
    QScrollBar *bar = horizontalScrollBar();
    const int left = horizontalHeader()->sectionPosition(modelColumn);
    const int right = left + columnWidth(modelColumn);
    const int offset = bar->value();
    if (left - offset < m_frozenWidth)
        bar->setValue(left - m_frozenWidth);
    else if (right - offset > viewport()->width())
        bar->setValue(std::min(right - viewport()->width(), left - m_frozenWidth));
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // Scroll vertically as Qt does, but keep the horizontal position unless the column would end
    // up under the frozen overlay or outside the viewport.
    QScrollBar *bar = horizontalScrollBar();
    const int horizontal = bar->value();
    QTableView::scrollTo(index, hint);
    if (m_frozenColumns.isEmpty())
        return;
    bar->setValue(horizontal);
    ensureColumnVisible(index.column());
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    emit geometriesUpdated();
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        // Context menus of the titles and filter cells reach us too; the menu is for the cells only.
        if (!viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos()))) {
            event->ignore();
            return;
        }
        emit contextMenuWanted(event->globalPos());
    } else {
        // From the keyboard: open at the current row when it is in sight.
        const QRect cell = visualRect(currentIndex());
        const QPoint at = viewport()->rect().contains(cell.center()) ? cell.center() : viewport()->rect().center();
        emit contextMenuWanted(viewport()->mapToGlobal(at));
    }
    event->accept();
}
