/*
 * Keeps two table views in step, the overlay covering the left part of the main one. The
 * constructor links their scroll bars and relays changes of row and column sizes; showModel()
 * gives both one model and one selection. updateGeometry() and cellPlaces() read the sizes and
 * positions of the sections, so they belong after arrangeSections(), resizeSections() or
 * mirrorSection(). Those three set m_arranging while they work, which keeps their own resizing
 * from being reported as sectionResized().
 */
#include "gui/widgets/GridFrozenColumns.h"

#include "gui/widgets/GridColumns.h"
#include "gui/widgets/GridHeader.h"
#include "gui/widgets/GridView.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

GridFrozenColumns::GridFrozenColumns(GridView &main, QObject *parent)
    : QObject(parent), m_main(main), m_overlay(new GridView(&main)), m_rowTitles(main.verticalHeader()->viewport())
{
    m_overlay->setObjectName(QStringLiteral("frozenView"));
    m_overlay->setFrameShape(QFrame::NoFrame);
    m_overlay->setFocusPolicy(Qt::NoFocus);
    m_overlay->verticalHeader()->hide();
    m_overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_main.viewport()->stackUnder(m_overlay);
    m_overlay->hide();

    QScrollBar *mainRows = m_main.verticalScrollBar();
    QScrollBar *overlayRows = m_overlay->verticalScrollBar();
    // The links in both directions do not loop, as a scroll bar emits valueChanged only when its
    // value really changes.
    connect(mainRows, &QScrollBar::valueChanged, overlayRows, &QScrollBar::setValue);
    connect(overlayRows, &QScrollBar::valueChanged, mainRows, &QScrollBar::setValue);
    // A value beyond the overlay's current range is clamped, so the main view's position is
    // applied again whenever that range changes.
    connect(overlayRows, &QScrollBar::rangeChanged, this,
            [this] { m_overlay->verticalScrollBar()->setValue(m_main.verticalScrollBar()->value()); });
    // The overlay takes no focus, so a press in it hands the keyboard to the main view.
    connect(m_overlay, &QAbstractItemView::pressed, this, [this] { m_main.setFocus(); });

    // While the user drags a row border only that row follows (cheap); on release every row
    // takes the new height, so rows stay uniform.
    connect(m_main.verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int newSize) {
        // With a default height of 20, dragging row 3 to 31 makes that overlay row 31 high and
        // keeps 31 for eventFilter() to apply on release. Size 0, which a hidden row reports, is
        // not a height to keep.
        if (newSize > 0 && newSize != m_main.verticalHeader()->defaultSectionSize()) {
            m_draggedRowHeight = newSize;
            m_overlay->setRowHeight(row, newSize);
        }
    });
    // The mouse events of a header arrive at its viewport, so the filter sits there and not on the
    // header itself.
    m_rowTitles->installEventFilter(this);

    for (GridView *view : {&m_main, m_overlay}) {
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this, view](int logical, int, int newSize) {
            if (!m_arranging)
                emit sectionResized(view, logical, newSize);
        });
    }
}

void GridFrozenColumns::showModel(QAbstractItemModel *model)
{
    // Views never delete the selection models they replace.
    m_main.setModel(model);
    m_overlay->setModel(model);
    // A view makes its own selection model in setModel(); the overlay's is remembered here so that
    // it can be deleted once it is replaced.
    QItemSelectionModel *own = m_overlay->selectionModel();
    // Qt refuses a selection model that works on another model than the view's, so both setModel()
    // calls have to come first.
    m_overlay->setSelectionModel(m_main.selectionModel());
    delete own;
}

void GridFrozenColumns::setRowHeight(int height)
{
    if (height <= 0)
        return;
    for (GridView *view : {&m_main, m_overlay}) {
        if (view->verticalHeader()->defaultSectionSize() != height)
            view->verticalHeader()->setDefaultSectionSize(height);
    }
}

void GridFrozenColumns::arrangeSections(const GridColumns &columns)
{
    const QScopedValueRollback arranging(m_arranging, true);
    for (GridView *view : {&m_main, m_overlay}) {
        QHeaderView *header = view->horizontalHeader();
        // Counts only the columns the model has. If the grid's columns map to model columns 2, -1
        // and 0, section 2 goes to place 0, section 0 to place 1, and model column 1 ends up last.
        int target = 0;
        for (int column = 0; column < columns.count(); ++column) {
            const int modelColumn = columns.modelColumn(column);
            if (modelColumn < 0)
                continue;
            // Asked anew for each column, because the moves before it have shifted the other
            // sections.
            const int from = header->visualIndex(modelColumn);
            if (from != target)
                header->moveSection(from, target);
            ++target;
        }
        // Goes over all the sections, also those no grid column uses, so nothing stays shown from
        // an earlier arrangement.
        for (int logical = 0; logical < header->count(); ++logical) {
            const std::optional<int> column = columns.ofModelColumn(logical);
            const bool shown = column && columns.isShown(*column) && (view == &m_main || columns.isFrozen(*column));
            header->setSectionHidden(logical, !shown);
        }
    }
}

void GridFrozenColumns::setSectionsResizable(bool resizable)
{
    for (GridView *view : {&m_main, m_overlay})
        view->horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void GridFrozenColumns::resizeSections(const QList<GridColumns::Width> &widths)
{
    const QScopedValueRollback arranging(m_arranging, true);
    for (GridView *view : {&m_main, m_overlay}) {
        QHeaderView *header = view->horizontalHeader();
        for (const GridColumns::Width &given : widths) {
            // A hidden section reports size 0, so a nonzero width still reaches resizeSection(),
            // and Qt keeps it for when the section is shown.
            if (header->sectionSize(given.modelColumn) != given.width)
                header->resizeSection(given.modelColumn, given.width);
        }
    }
}

void GridFrozenColumns::mirrorSection(GridView *source, int modelColumn, int size)
{
    QHeaderView *other = (source == &m_main ? m_overlay : &m_main)->horizontalHeader();
    if (other->sectionSize(modelColumn) != size) {
        // Without the flag this resize would be emitted as the user's own and could be mirrored
        // back.
        const QScopedValueRollback arranging(m_arranging, true);
        other->resizeSection(modelColumn, size);
    }
}

int GridFrozenColumns::areaWidth(const GridColumns &columns) const
{
    int width = 0;
    for (const int modelColumn : columns.frozenModelColumns())
        width += m_main.horizontalHeader()->sectionSize(modelColumn);
    // Frozen columns of 120 and 200 pixels in a viewport 250 wide give 250, not 320.
    return std::min(width, m_main.viewport()->width());
}

void GridFrozenColumns::updateGeometry(const GridColumns &columns)
{
    const QList<int> frozenColumns = columns.frozenModelColumns();
    const int width = areaWidth(columns);
    // Told to the main view even when nothing is frozen, so that an earlier frozen area does not
    // stay in force.
    m_main.setFrozenArea(frozenColumns, width);
    if (frozenColumns.isEmpty() || width <= 0) {
        m_overlay->hide();
        return;
    }
    const QRect viewport = m_main.viewport()->geometry();
    const QHeaderView *header = m_main.horizontalHeader();
    // The overlay starts at the top of the titles, so its own header covers the main one. With
    // titles at 0 and a viewport at 24 that is 300 high, bottom() is 323 and the overlay is 324
    // high.
    const int top = header->isHidden() ? viewport.y() : header->geometry().y();
    m_overlay->horizontalHeader()->setFixedHeight(header->height());
    m_overlay->setGeometry(viewport.x(), top, width, viewport.bottom() - top + 1);
    m_overlay->show();
    // The new size can change how far the overlay scrolls, so its position is taken from the main
    // view once more.
    m_overlay->verticalScrollBar()->setValue(m_main.verticalScrollBar()->value());
}

QList<GridCellPlace> GridFrozenColumns::cellPlaces(const GridColumns &columns) const
{
    const int frozenWidth = areaWidth(columns);
    QList<GridCellPlace> places;
    places.reserve(columns.count());
    for (int column = 0; column < columns.count(); ++column) {
        const bool shown = columns.isShown(column);
        const bool frozen = columns.isFrozen(column);
        const QHeaderView *header = (frozen ? m_overlay : &m_main)->horizontalHeader();
        const int modelColumn = columns.modelColumn(column);
        const int x = shown ? header->sectionViewportPosition(modelColumn) : 0;
        const int width = shown ? header->sectionSize(modelColumn) : 0;
        // With a frozen area of 150, an unfrozen section at 210 gets x 60; scrolled on by 100 it
        // gets -40, partly under the frozen columns. A column not shown has width 0, and its x
        // carries no meaning.
        places << GridCellPlace{frozen ? x : x - frozenWidth, width, frozen, shown};
    }
    return places;
}

bool GridFrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    // The height is zeroed as it is taken, so a later plain click on the row titles does not apply
    // it again. The event is then passed on, so the header can finish its own drag.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_rowTitles && m_draggedRowHeight > 0)
        setRowHeight(std::exchange(m_draggedRowHeight, 0));
    return QObject::eventFilter(watched, event);
}
