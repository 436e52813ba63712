/*
 * Assembles a grid from two table views, the main one and one for frozen columns, with a filter
 * row laid over the header, a footer and a horizontal scroll bar of its own. Columns are counted
 * in two ways, by their place in setColumns() and by model column, and m_columns translates
 * between them. A change of model or columns runs mapColumns() and then applyLayout(), which sizes
 * the sections and places the bands; scrolling only places the bands again. Sorting and filtering
 * are left to the owner, who is asked by signals.
 */
#include "gui/widgets/DataGrid.h"

#include "gui/widgets/GridDelegate.h"
#include "gui/widgets/GridFilterRow.h"
#include "gui/widgets/GridFooter.h"
#include "gui/widgets/GridFrozenColumns.h"
#include "gui/widgets/GridHeader.h"
#include "gui/widgets/GridRoles.h"
#include "gui/widgets/GridTitledModel.h"
#include "gui/widgets/GridView.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

DataGrid::DataGrid(QWidget *parent)
    : QFrame(parent), m_titled(new GridTitledModel(m_columns, this)), m_view(new GridView(this)),
      m_frozenColumns(new GridFrozenColumns(*m_view, this)), m_delegate(new GridDelegate(this)),
      m_filterRow(new GridFilterRow(this)), m_footer(new GridFooter(this)), m_hbar(new QScrollBar(Qt::Horizontal, this)),
      m_selection(*m_view, m_columns), m_search(*this, *m_view, m_columns, *m_delegate, m_selection)
{
    setFrameShape(QFrame::StyledPanel);

    m_view->setObjectName(QStringLiteral("tableView"));
    m_view->setFrameShape(QFrame::NoFrame);
    // The view's own horizontal bar would sit above the footer; the grid shows its own under it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_hbar->setObjectName(QStringLiteral("horizontalScrollBar"));
    m_hbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);
    m_filterRow->raise(); // over the views
    setFocusProxy(m_view);

    // Headers ask by model column, and a model column that no grid column shows has no look. Title
    // and marker are read from m_columns at each call, so a changed marker needs only a repaint of
    // the headers.
    const GridHeader::LookProvider look = [this](int logical) -> std::optional<GridHeader::SectionLook> {
        const std::optional<int> column = m_columns.ofModelColumn(logical);
        if (!column)
            return std::nullopt;
        return GridHeader::SectionLook{m_columns.setup(*column).shownTitle(), m_columns.marker(*column)};
    };
    // Both views get the same delegate, titles and handlers, so clicks and the context menu work
    // alike on frozen and scrolling columns. The menu is looked up when it is wanted, so it can be
    // set or changed later.
    for (GridView *view : views()) {
        view->setItemDelegate(m_delegate);
        GridHeader *header = view->gridHeader();
        header->setLookProvider(look);
        header->setMinimumSectionSize(8); // each column's own minimum is kept in onSectionResized
        connect(header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
            if (const std::optional<int> column = m_columns.ofModelColumn(index.column()))
                emit cellClicked(index.row(), m_columns.setup(*column).field);
        });
        connect(view, &GridView::contextMenuWanted, this, [this](const QPoint &globalPos) {
            if (m_contextMenu)
                m_contextMenu->popup(globalPos);
        });
        view->viewport()->installEventFilter(this);
    }

    // The view has placed its header and viewport anew, so what is aligned to them from outside
    // must follow: the frozen columns, the outer scroll bar and the bands.
    connect(m_view, &GridView::geometriesUpdated, this, [this] {
        m_frozenColumns->updateGeometry(m_columns);
        syncScrollBar();
        layoutBands();
    });
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DataGrid::syncScrollBar);
    // The inner and outer bars set each other. This comes to rest because QScrollBar emits
    // valueChanged only when the value really changes.
    connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
        m_hbar->setValue(value);
        layoutBands();
    });
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(m_filterRow, &GridFilterRow::applied, this, &DataGrid::filterApplied);
    // Moving through the filter cells by keyboard can reach a column that is scrolled out of
    // sight, so it is scrolled in. Frozen columns do not scroll and are left out.
    connect(m_filterRow, &GridFilterRow::cellFocused, this, [this](int column) {
        if (column < m_columns.count() && !m_columns.isFrozen(column))
            m_view->ensureColumnVisible(m_columns.modelColumn(column));
    });
    connect(m_footer, &GridFooter::resized, this, &DataGrid::layoutBands);
    connect(m_frozenColumns, &GridFrozenColumns::sectionResized, this, &DataGrid::onSectionResized);

    // The views must show the titled model before setModel(nullptr) does the first mapping and
    // layout on it.
    showTitledModel();
    m_frozenColumns->setRowHeight(defaultRowHeight());
    applyPalettes();
    updateAccessibleNames();
    setModel(nullptr);
}

DataGrid::~DataGrid()
{
    // QWidget's destructor hides and deletes the children after this one has run; none of their
    // signals may reach the grid or its parts by then.
    const QList<QObject *> children = findChildren<QObject *>();
    // findChildren() is recursive, so scroll bars and viewports inside the views are covered too.
    // Lambdas connected with one of these receivers as context are cut as well.
    for (QObject *receiver : std::initializer_list<QObject *>{this, m_frozenColumns, m_filterRow, m_footer}) {
        for (QObject *child : children)
            disconnect(child, nullptr, receiver, nullptr);
    }
    // The model need not be a child of the grid, so its connections are cut by their handles.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    // A grid shown as a window of its own is hidden while its parts stand: QWidget's destructor
    // would close it, and the closing asks the titles of the columns that are gone by then.
    if (isWindow())
        hide();
}

// A font 16 pixels high gives rows of 22. It must be applied again when the font changes, as
// changeEvent() does.
int DataGrid::defaultRowHeight() const
{
    return fontMetrics().height() + 6; // a compact line with a little air, as in list-like grids
}

QList<GridView *> DataGrid::views() const
{
    return {m_view, m_frozenColumns->view()};
}

QTableView *DataGrid::tableView() const
{
    return m_view;
}

// ---- model and columns ----

void DataGrid::showTitledModel()
{
    // Both views show the titled model from the start; a new model of the owner only becomes its
    // source.
    m_frozenColumns->showModel(m_titled);
    // A view gets a new selection model whenever a model is set on it, so this connection is made
    // after showModel(). It then lasts, because later only the source behind the titled model
    // changes. A row of -1 means there is no current row.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
}

// Null is allowed and leaves all columns without a model column. The old model is disconnected
// first, so its later signals cannot remap the grid. Setting the same model again skips the change
// of source but still maps and lays out anew.
void DataGrid::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();

    m_model = model;
    m_selection.setModel(model);
    if (m_titled->sourceModel() != model)
        m_titled->setSourceModel(model);
    connectModel();
    mapColumns();
    applyLayout();
}

QAbstractItemModel *DataGrid::model() const
{
    return m_model;
}

void DataGrid::connectModel()
{
    if (!m_model)
        return;
    // Any of the signals below may move a field to another model column or change how many there
    // are, so the mapping is rebuilt whole instead of being adjusted.
    const auto remap = [this] {
        mapColumns();
        applyLayout();
    };
    // The handles are kept so that setModel() and the destructor can cut exactly these
    // connections.
    m_modelConnections = {
        connect(m_model, &QAbstractItemModel::headerDataChanged, this,
                [remap](Qt::Orientation orientation) {
                    if (orientation == Qt::Horizontal)
                        remap();
                }),
        connect(m_model, &QAbstractItemModel::columnsInserted, this, remap),
        connect(m_model, &QAbstractItemModel::columnsRemoved, this, remap),
        connect(m_model, &QAbstractItemModel::columnsMoved, this, remap),
        connect(m_model, &QAbstractItemModel::modelReset, this, remap),
        connect(m_model, &QAbstractItemModel::layoutChanged, this, remap),
        // m_model is already null here. The titled model drops its source without telling the
        // views; told here, they forget the rows they knew.
        connect(m_model, &QObject::destroyed, this,
                [this, remap] {
                    m_titled->setSourceModel(nullptr);
                    remap();
                }),
    };
}

void DataGrid::mapColumns()
{
    const int modelColumns = m_model ? m_model->columnCount() : 0;
    QStringList fields;
    // Columns are matched by field name. A model that does not answer FieldNameRole is matched by
    // its displayed header text instead.
    for (int column = 0; column < modelColumns; ++column) {
        QVariant field = m_model->headerData(column, Qt::Horizontal, GridRoles::FieldNameRole);
        if (!field.isValid())
            field = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
        fields << field.toString();
    }
    m_columns.mapToModel(fields);
    // Indexed by model column, unlike the loop below, which counts grid columns. With grid columns
    // Name, Kol and model fields Kol, Data, Name, the look of Name goes to place 2 and that of Kol
    // to 0, while place 1 keeps the default look.
    QList<GridDelegate::ColumnLook> looks(modelColumns);
    for (int column = 0; column < m_columns.count(); ++column) {
        const ColumnSpec &setup = m_columns.setup(column);
        // A grid column whose field the model lacks has a negative model column and must not index
        // the list.
        if (const int modelColumn = m_columns.modelColumn(column); modelColumn >= 0)
            looks[modelColumn] = {setup.field, setup.valueAlignment, setup.tooltipWhenNarrow};
    }
    m_delegate->setColumnLooks(std::move(looks));
    m_titled->titlesChanged();
}

// The filter row and the footer get the same list as m_columns, so one column number means the
// same column in all three. The toggle forgets the last title clicked, which may no longer exist.
void DataGrid::setColumns(const QList<ColumnSpec> &columns)
{
    m_columns.setSetups(columns);
    m_sortToggle.reset();
    m_filterRow->setColumns(columns);
    m_footer->setColumns(columns);
    mapColumns();
    applyLayout();
    updateAccessibleNames();
}

int DataGrid::columnCount() const
{
    return m_columns.count();
}

const DataGrid::ColumnSpec &DataGrid::columnSpec(int column) const
{
    return m_columns.setup(column);
}

std::optional<int> DataGrid::columnByName(const QString &field) const
{
    return m_columns.indexOf(field);
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const std::optional<int> column = columnByName(field);
    // An unknown field or an unchanged state returns early and spares a full layout.
    if (!column || m_columns.setup(*column).visible == visible)
        return;
    m_columns.setVisible(*column, visible);
    applyLayout();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const std::optional<int> column = columnByName(field);
    return column && m_columns.setup(*column).visible;
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    if (const std::optional<int> column = columnByName(field)) {
        m_columns.setWidth(*column, width);
        applyLayout();
    }
}

// The width the section has now, which may come from auto-fit; 0 if the grid or the model lacks
// the field. givenColumnWidth() tells the width set for the column instead.
int DataGrid::columnWidth(const QString &field) const
{
    const std::optional<int> column = columnByName(field);
    if (!column || m_columns.modelColumn(*column) < 0)
        return 0;
    return m_view->horizontalHeader()->sectionSize(m_columns.modelColumn(*column));
}

int DataGrid::givenColumnWidth(const QString &field) const
{
    const std::optional<int> column = columnByName(field);
    // The default section size stands in for a column without a width of its own.
    return column ? m_columns.givenWidth(*column, m_view->horizontalHeader()->defaultSectionSize()) : 0;
}

// ---- layout of the columns ----

void DataGrid::applyLayout()
{
    // The order counts: sections are arranged before they are sized, and the bands come after
    // both, because their cells are placed from the finished sections.
    m_frozenColumns->arrangeSections(m_columns);
    m_frozenColumns->setSectionsResizable(!m_autoFit);
    // With auto-fit on, the given widths are passed over and fitWidths() sets the widths; with it
    // off, fitWidths() returns at once.
    if (!m_autoFit)
        m_frozenColumns->resizeSections(m_columns.givenWidths(m_view->horizontalHeader()->defaultSectionSize()));
    fitWidths();
    updateBandHeights();
    m_frozenColumns->updateGeometry(m_columns);
    layoutBands();
    m_filterRow->chainTabOrder(m_view);
}

// Runs at the end of each layout and whenever the main viewport is resized, since the widths are
// worked out from the viewport's width. It places the frozen area and the bands itself, because a
// resize does not pass through applyLayout().
void DataGrid::fitWidths()
{
    if (!m_autoFit)
        return;
    m_frozenColumns->resizeSections(
        m_columns.fittedWidths(m_view->viewport()->width(), m_view->horizontalHeader()->defaultSectionSize()));
    m_frozenColumns->updateGeometry(m_columns);
    layoutBands();
}

void DataGrid::onSectionResized(GridView *source, int modelColumn, int newSize)
{
    QHeaderView *header = source->horizontalHeader();
    const std::optional<int> column = m_columns.ofModelColumn(modelColumn);
    // Hiding a section is reported as a resize to 0, which must not be stored as the column's
    // width.
    if (column && newSize > 0 && !header->isSectionHidden(modelColumn)) {
        const int minimum = m_columns.setup(*column).minimumWidth;
        if (newSize < minimum) {
            // This resize is reported in its turn, and that second call stores and mirrors the
            // width. With a minimum of 40, a drag to 25 sets the section to 40 and comes back here
            // with 40, which passes the test.
            header->resizeSection(modelColumn, minimum);
            return;
        }
        // Widths made by auto-fit are not stored, so the given ones return when auto-fit is
        // switched off.
        if (!m_autoFit)
            m_columns.setWidth(*column, newSize); // the user's width is kept when the layout is applied again
        // Both views have a section for the column, and the one that was not dragged has to take
        // the same width.
        m_frozenColumns->mirrorSection(source, modelColumn, newSize);
    }
    m_frozenColumns->updateGeometry(m_columns);
    layoutBands();
}

// ---- the bands: filter row and footer ----

void DataGrid::updateBandHeights()
{
    // Both headers reserve the same height for the filter row, so the titles and first rows of the
    // two views stay level.
    const int filterHeight = m_filterRow->bandHeight();
    for (GridView *view : views())
        view->gridHeader()->setBandHeight(filterHeight);
    m_footer->updateHeight(m_columns);
}

// Needs the band heights and section sizes already set, as it only reads them and places the cells
// of footer and filter row.
void DataGrid::layoutBands()
{
    const int frozen = m_frozenColumns->areaWidth(m_columns);
    const QList<GridCellPlace> places = m_frozenColumns->cellPlaces(m_columns);
    const QRect viewport = m_view->viewport()->geometry();
    // The second argument turns positions in the viewport into positions in the footer: with the
    // view and footer at x 0 and the viewport 20 pixels inside the view, it is 20.
    m_footer->placeCells(places, m_view->x() + viewport.x() - m_footer->x(), frozen, viewport.width());

    // The filter row covers the band under the titles.
    const GridHeader *titles = m_view->gridHeader();
    const int filterHeight = titles->bandHeight();
    const QRect titlesRect = titles->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With the view at y 0,
    // titles 50 pixels high and a band of 20, bottom() is 49 and the band starts at 30, covering
    // rows 30 to 49.
    const QRect band(m_view->x() + titlesRect.x(), m_view->y() + titlesRect.bottom() + 1 - filterHeight, titlesRect.width(),
                     filterHeight);
    m_filterRow->place(band, !titles->isHidden(), places, frozen);
}

void DataGrid::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    // The range goes first, because setValue() clamps to the range in force.
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    // With nothing to scroll, the bar is hidden and the layout gives its room to the view.
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// The inner views take their names from the grid's, so this must run again once the owner has
// named it.
void DataGrid::updateAccessibleNames()
{
    const QString name = accessibleName();
    m_view->setAccessibleName(name);
    m_frozenColumns->view()->setAccessibleName(name.isEmpty() ? QStringLiteral("Закреплённые столбцы")
                                                              : name + QStringLiteral(": закреплённые столбцы"));
}

// Starts from the grid's own palette each time and lays the chosen colours over it, so it runs
// both after a colour is set and after the palette changes.
void DataGrid::applyPalettes()
{
    m_colours.apply(palette(), views(), *m_filterRow, *m_footer);
}

// ---- title row ----

void DataGrid::onTitleClicked(int modelColumn)
{
    const std::optional<int> column = m_columns.ofModelColumn(modelColumn);
    // Left before the toggle is touched, so a click on a title that does not sort leaves the
    // remembered sorting alone.
    if (!column || !m_columns.setup(*column).sortable)
        return;
    const QString field = m_columns.setup(*column).field;
    const Qt::SortOrder order = m_sortToggle.click(field);
    // The owner orders its record set by one field, so only that title shows a marker.
    m_columns.clearMarkers();
    m_columns.setMarker(*column, order);
    updateTitles();
    // Emitted last, so a handler that changes the markers, for instance after a failed sort, has
    // the final word.
    emit sortRequested(field, order);
}

void DataGrid::updateTitles()
{
    for (GridView *view : views())
        view->horizontalHeader()->viewport()->update();
}

// Only shows the marker: it asks for no sorting, leaves the markers of other columns and does not
// tell the toggle.
void DataGrid::setSortMarker(const QString &field, Qt::SortOrder order)
{
    if (const std::optional<int> column = columnByName(field)) {
        m_columns.setMarker(*column, order);
        updateTitles();
    }
}

void DataGrid::clearSortMarker(const QString &field)
{
    if (const std::optional<int> column = columnByName(field)) {
        m_columns.setMarker(*column, std::nullopt);
        updateTitles();
    }
}

void DataGrid::clearSortMarkers()
{
    m_columns.clearMarkers();
    updateTitles();
}

std::optional<Qt::SortOrder> DataGrid::sortMarker(const QString &field) const
{
    const std::optional<int> column = columnByName(field);
    return column ? m_columns.marker(*column) : std::nullopt;
}

// ---- filter row ----

void DataGrid::setFilterRowVisible(bool visible)
{
    if (m_filterRow->isRowVisible() == visible)
        return;
    // The heights are renewed before the bands are placed, since layoutBands() reads the band's
    // height back from the header.
    m_filterRow->setRowVisible(visible);
    updateBandHeights();
    layoutBands();
}

bool DataGrid::isFilterRowVisible() const
{
    return m_filterRow->isRowVisible();
}

void DataGrid::setFilterListModel(const QString &field, QAbstractItemModel *model, int modelColumn)
{
    if (const std::optional<int> column = columnByName(field))
        m_filterRow->setListModel(*column, model, modelColumn);
}

QList<FilterEntry> DataGrid::filterEntries() const
{
    return m_filterRow->entries();
}

QString DataGrid::filterText(const QString &field) const
{
    const std::optional<int> column = columnByName(field);
    return column ? m_filterRow->text(*column) : QString();
}

void DataGrid::setFilterText(const QString &field, const QString &text)
{
    if (const std::optional<int> column = columnByName(field))
        m_filterRow->setText(*column, text);
}

QMap<QString, QString> DataGrid::filterTexts() const
{
    return m_filterRow->texts();
}

void DataGrid::clearFilterTexts()
{
    m_filterRow->clearTexts();
}

// ---- footer row ----

void DataGrid::setFooterRowCount(int count)
{
    m_footer->setRowCount(count);
    updateBandHeights();
    layoutBands();
}

int DataGrid::footerRowCount() const
{
    return m_footer->rowCount();
}

void DataGrid::setFooterValue(const QString &field, const QString &value)
{
    // A field without a column is passed over silently, so an owner can set a total without asking
    // which columns the grid has.
    if (const std::optional<int> column = columnByName(field))
        m_footer->setSum(*column, value);
}

QString DataGrid::footerText(const QString &field) const
{
    const std::optional<int> column = columnByName(field);
    return column ? m_footer->text(*column) : QString();
}

// ---- frozen columns, widths ----

void DataGrid::setFrozenColumnCount(int count)
{
    // Clamped before the comparison, so -1 with nothing frozen counts as no change.
    count = std::max(count, 0);
    if (count == m_columns.frozenCount())
        return;
    m_columns.setFrozenCount(count);
    applyLayout();
}

int DataGrid::frozenColumnCount() const
{
    return m_columns.frozenCount();
}

void DataGrid::setAutoFitWidths(bool on)
{
    if (on == m_autoFit)
        return;
    // The flag is set before the layout, which reads it to decide who sets the widths and whether
    // the user may drag them.
    m_autoFit = on;
    applyLayout();
}

bool DataGrid::autoFitWidths() const
{
    return m_autoFit;
}

// ---- painting ----

void DataGrid::setCellBackgroundHook(CellBackgroundHook hook)
{
    // Both views share the delegate, so one hook colours the frozen cells too. They do not notice
    // the change themselves and are repainted.
    m_delegate->setBackgroundHook(std::move(hook));
    repaintCells();
}

const DataGrid::CellBackgroundHook &DataGrid::cellBackgroundHook() const
{
    return m_delegate->backgroundHook();
}

void DataGrid::repaintCells()
{
    for (GridView *view : views())
        view->viewport()->update();
}

void DataGrid::setCellsColor(const QColor &color)
{
    m_colours.cells = color;
    applyPalettes();
}

void DataGrid::setTitleColor(const QColor &color)
{
    m_colours.titles = color;
    applyPalettes();
}

void DataGrid::setFooterColor(const QColor &color)
{
    m_colours.footer = color;
    applyPalettes();
}

void DataGrid::setContextMenu(QMenu *menu)
{
    m_contextMenu = menu;
}

// ---- events ----

bool DataGrid::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        updateAccessibleNames(); // owners name the grid before showing it
    return QFrame::event(event);
}

void DataGrid::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyPalettes();
    } else if (event->type() == QEvent::FontChange) {
        // The rows take their height from the new font first, then the bands are measured, then
        // placed.
        m_frozenColumns->setRowHeight(defaultRowHeight());
        updateBandHeights();
        layoutBands();
    }
}

// The cells of both views: a resize fits the widths again, the wheel may move the current row.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool mainCells = watched == m_view->viewport();
    if (!mainCells && watched != m_frozenColumns->view()->viewport())
        return QFrame::eventFilter(watched, event);
    // The viewport has its new width by the time the event arrives, so the fit uses the right
    // number. The event still goes on to the view.
    if (event->type() == QEvent::Resize && mainCells)
        fitWidths();
    // The wheel counts over the frozen cells as well. The returned value decides whether the view
    // still gets the event and scrolls.
    if (event->type() == QEvent::Wheel && m_selection.wheelMovesCurrentRow())
        return m_selection.moveByWheel(static_cast<QWheelEvent *>(event));
    return false;
}
