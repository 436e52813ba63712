/*
 * A table widget built from two views over one model: the main view shows the visible columns, and
 * a second one over its left edge repeats the frozen ones. The owner's model reaches both through
 * an identity proxy that substitutes the grid's titles. When the columns or the model change,
 * mapColumns ties grid columns to model columns by field name, then applyLayout sets order,
 * widths, cells, geometry and tab order. Signals and event filters keep widths, scrolling, bands
 * and the outer scroll bar in step, and m_applying mutes the echo of the grid's own resizes.
 * Sorting and filtering are only announced by signals; the owner carries them out.
 */
#include "widgets/DataGrid.h"

#include "widgets/GridDelegate.h"
#include "widgets/GridFindDialog.h"
#include "widgets/GridHeader.h"
#include "widgets/GridRoles.h"
#include "widgets/GridView.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// A column without a title falls back to its field name, so its header and the accessible names of
// its cells still identify it.
QString titleOf(const DataGrid::ColumnSpec &setup)
{
    return setup.title.isEmpty() ? setup.field : setup.title;
}

// A null cell, as a column without a filter has, matches neither cast and reads as empty text, so
// callers need no check of their own.
QString cellText(const QWidget *cell)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(cell))
        return edit->text();
    // The list cells are editable, so this is the text in the edit line, including typed text that
    // matches no entry of the list.
    if (const auto *combo = qobject_cast<const QComboBox *>(cell))
        return combo->currentText();
    return {};
}

// Does nothing for a null cell. For a combo box only the edit text changes; no entry is chosen, so
// activated is not emitted and the filter is not applied.
void setCellText(QWidget *cell, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(cell))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(cell))
        combo->setEditText(text);
}

// A footer cell is named by its column; what it shows is its description, so that a screen
// reader reads the figure with the column.
void setFooterCellText(QLabel *cell, const QString &text)
{
    cell->setText(text);
    cell->setAccessibleDescription(text);
}

// The type is tested first because the cast is valid only for key events. Key_Enter is the
// keypad's key, Key_Return the main one; releases do not count.
bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The owner's model as the views show it: the same rows and cells, and the grid's titles as the
// column headers, so that assistive technology reads a column by the title on the screen. The field
// names are read from the owner's model itself.
class DataGrid::TitledModel : public QIdentityProxyModel
{
public:
    // The grid is still under construction when this runs, so the reference is only stored here
    // and not used.
    explicit TitledModel(DataGrid &grid) : QIdentityProxyModel(&grid), m_grid(grid) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal display text is replaced. Other roles, row headers and model columns
        // the grid does not use fall through to the owner's model. The section number can serve as
        // the model column because an identity proxy keeps the numbering.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (const Column *column = m_grid.columnOfModel(section))
                return titleOf(column->setup);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    void titlesChanged()
    {
        // With no columns the last section would be -1, an invalid range, so nothing is emitted
        // then.
        if (const int columns = columnCount(); columns > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }

private:
    const DataGrid &m_grid;
};

// The field is read as Latin-1, so a name with other letters has to be set in the ColumnSpec
// directly. Members not given here keep the defaults of ColumnSpec.
DataGrid::ColumnSpec DataGrid::column(const char *field, const QString &title, int width, FilterCell filter)
{
    ColumnSpec made;
    made.field = QString::fromLatin1(field);
    made.title = title;
    made.width = width;
    made.filter = filter;
    return made;
}

// Children are created first, then wired, and the views get their model only at the end. The
// frozen view is a child of the main view, so its geometry is in the main view's coordinates.
DataGrid::DataGrid(QWidget *parent)
    : QFrame(parent)
    , m_titled(new TitledModel(*this))
    , m_view(new GridView(this))
    , m_frozen(new GridView(m_view))
    , m_delegate(new GridDelegate(this))
    , m_filterRow(new QWidget(this))
    , m_filterFrozenCells(new QWidget(m_filterRow))
    , m_filterScrollingCells(new QWidget(m_filterRow))
    , m_footer(new QWidget(this))
    , m_footerFrozenCells(new QWidget(m_footer))
    , m_footerScrollingCells(new QWidget(m_footer))
    , m_hbar(new QScrollBar(Qt::Horizontal, this))
{
    setFrameShape(QFrame::StyledPanel);

    m_view->setObjectName(QStringLiteral("tableView"));
    m_view->setFrameShape(QFrame::NoFrame);
    // One delegate serves both views, so a cell looks the same in either. Views do not own their
    // delegate; it belongs to the grid.
    m_view->setItemDelegate(m_delegate);
    // The view's own horizontal bar would sit above the footer; the grid shows its own under it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The frozen columns: a second view over the main one's left edge, sharing model and selection.
    m_frozen->setObjectName(QStringLiteral("frozenView"));
    m_frozen->setFrameShape(QFrame::NoFrame);
    // Keyboard focus stays with the main view; a press on the frozen view hands the focus over in
    // the connection to pressed below.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setItemDelegate(m_delegate);
    m_frozen->verticalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the frozen view are siblings inside m_view, so the stacking order decides
    // which of them covers the other.
    m_view->viewport()->stackUnder(m_frozen);
    m_frozen->hide();

    m_filterRow->setObjectName(QStringLiteral("filterRow"));
    m_filterRow->setAccessibleName(QStringLiteral("Строка фильтра"));
    m_filterRow->setAutoFillBackground(true);
    m_filterRow->hide();
    m_filterFrozenCells->setObjectName(QStringLiteral("filterFrozenCells"));
    m_filterScrollingCells->setObjectName(QStringLiteral("filterScrollingCells"));

    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setAutoFillBackground(true);
    m_footer->hide();
    m_footerFrozenCells->setObjectName(QStringLiteral("footerFrozenCells"));
    m_footerScrollingCells->setObjectName(QStringLiteral("footerScrollingCells"));

    m_hbar->setObjectName(QStringLiteral("horizontalScrollBar"));
    m_hbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->hide();

    // Only the main view, the footer and the bar are in the layout. The filter row and the frozen
    // view lie over the main view and are placed by layoutBands and updateFrozenGeometry.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);
    m_filterRow->raise(); // over the views
    setFocusProxy(m_view);

    // Title and marker are read from the column at the time of the call, so a changed marker needs
    // only a repaint of the header, which updateTitles asks for.
    const GridHeader::LookProvider look = [this](int logical) -> std::optional<GridHeader::SectionLook> {
        const Column *column = columnOfModel(logical);
        if (!column)
            return std::nullopt;
        return GridHeader::SectionLook{titleOf(column->setup), column->marker};
    };
    for (GridView *view : views()) {
        GridHeader *header = view->gridHeader();
        header->setLookProvider(look);
        header->setMinimumSectionSize(8); // each column's own minimum is kept in onSectionResized
        connect(header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
        // The lambda carries the view along, so that onSectionResized knows which of the two
        // headers changed and which has to follow.
        connect(header, &QHeaderView::sectionResized, this,
                [this, view](int logical, int, int newSize) { onSectionResized(view, logical, newSize); });
        // The proxy keeps rows as they are, so the row reported is also the row in the owner's
        // model.
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
            if (const Column *column = columnOfModel(index.column()))
                emit cellClicked(index.row(), column->setup.field);
        });
        connect(view, &GridView::contextMenuWanted, this, [this](const QPoint &globalPos) {
            if (m_contextMenu)
                m_contextMenu->popup(globalPos);
        });
    }

    // The frozen view, the outer bar and the bands are all placed from the main view's viewport
    // and header, so they are placed again whenever those are laid out.
    connect(m_view, &GridView::geometriesUpdated, this, [this] {
        updateFrozenGeometry();
        syncScrollBar();
        layoutBands();
    });
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DataGrid::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
        m_hbar->setValue(value);
        layoutBands();
    });
    // The two bars drive each other. This does not run in circles, because a slider emits
    // valueChanged only when its value really changes; the vertical bars below rely on the same.
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(),
            &QScrollBar::setValue);
    // A slider cuts a value to its current range, so the main view's position is copied again once
    // the frozen view's range has changed.
    connect(m_frozen->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value()); });
    connect(m_frozen, &QAbstractItemView::pressed, this, [this] { m_view->setFocus(); });

    // While the user drags a row border only that row follows (cheap); on release every row
    // takes the new height, so rows stay uniform.
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int newSize) {
                // A hidden row reports size 0, and a row at the uniform height is no drag; neither
                // is remembered. Any other height waits in m_draggedRowHeight until eventFilter
                // sees the mouse button released.
                if (newSize > 0 && newSize != m_view->verticalHeader()->defaultSectionSize()) {
                    m_draggedRowHeight = newSize;
                    m_frozen->setRowHeight(row, newSize);
                }
            });
    // Mouse, wheel and resize events of a scroll area arrive at its viewport, so the filter is
    // installed there and not on the header or view itself.
    m_view->verticalHeader()->viewport()->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_frozen->viewport()->installEventFilter(this);
    m_footer->installEventFilter(this);

    auto *find = new QShortcut(QKeySequence::Find, this);
    // The shortcut works while the focus is in the grid or any widget inside it, such as a filter
    // cell.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);

    showTitledModel();
    setUniformRowHeight(defaultRowHeight());
    applyPalettes();
    updateAccessibleNames();
    // Runs the usual mapping and layout once with no model and no columns, so an empty grid starts
    // in the same state as one whose model was taken away.
    setModel(nullptr);
}

DataGrid::~DataGrid()
{
    // QWidget's destructor hides and deletes the children after this one has run; none of their
    // signals may reach the grid's members by then.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // The owner's model need not be a child of the grid, so the loop above may miss it. Its
    // connections would otherwise last until QObject's destructor, when the grid's members are
    // already gone.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
}

// With a font 15 pixels high the rows are 21 pixels high.
int DataGrid::defaultRowHeight() const
{
    return fontMetrics().height() + 6; // a compact line with a little air, as in list-like grids
}

QList<GridView *> DataGrid::views() const
{
    return {m_view, m_frozen};
}

QTableView *DataGrid::tableView() const
{
    return m_view;
}

// ---- model and columns ----

void DataGrid::showTitledModel()
{
    // Both views show the titled model from the start and share one selection; a new model of the
    // owner only becomes its source. Views never delete the selection models they replace.
    m_view->setModel(m_titled);
    m_frozen->setModel(m_titled);
    // setModel has given the frozen view a selection model of its own. It is fetched before the
    // replacement, because afterwards the view no longer points to it and nobody could delete it.
    QItemSelectionModel *own = m_frozen->selectionModel();
    QItemSelectionModel *shared = m_view->selectionModel();
    m_frozen->setSelectionModel(shared);
    delete own;
    // The signal fires on a change of row only, not on a move within one; a cleared current cell
    // is reported as -1.
    connect(shared, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        emit currentRowChanged(current.isValid() ? current.row() : -1);
    });
}

// Null is allowed and empties the grid. The grid does not take ownership of the model; its
// columns, filter texts and settings stay and are matched against the new model.
void DataGrid::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();

    m_model = model;
    // Setting a source resets the proxy and with it the views' selection. For the same model given
    // again this is skipped, and only the columns are mapped and laid out anew.
    if (m_titled->sourceModel() != model)
        m_titled->setSourceModel(model);
    // Connected after the proxy has taken its source: slots run in the order of connection, so the
    // views' headers already know the new columns when the remap moves and resizes their sections.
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
    // The mapping has to come first, since the layout reads the modelColumn it sets.
    const auto remap = [this] {
        mapColumns();
        applyLayout();
    };
    // Everything that can change the number, order or names of the model's columns leads to a
    // remap. The connections are kept so that setModel and the destructor can cut exactly these.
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
        connect(m_model, &QObject::destroyed, this, [this, remap] {
            m_titled->setSourceModel(nullptr);
            remap();
        }),
    };
}

// Rebuilds the link between grid and model in both directions. For model fields Id, Kol, Price and
// grid columns Price, Kol, Price, m_gridColumnOfModel becomes -1, 1, 0; the third grid column
// keeps modelColumn -1 and is not shown. Must run before applyLayout whenever either side changes.
void DataGrid::mapColumns()
{
    const int modelColumns = m_model ? m_model->columnCount() : 0;
    QStringList fields;
    for (int column = 0; column < modelColumns; ++column) {
        // The header's display text stands in for the field name only when the role gives no value
        // at all; a valid but empty name is kept.
        QVariant field = m_model->headerData(column, Qt::Horizontal, GridRoles::FieldNameRole);
        if (!field.isValid())
            field = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
        fields << field.toString();
    }
    m_gridColumnOfModel = QList<int>(modelColumns, -1);
    // Indexed by model column, as the delegate meets cells by model index; columns the grid does
    // not use keep a default look.
    QList<GridDelegate::ColumnLook> looks(modelColumns);
    for (int index = 0; index < m_columns.size(); ++index) {
        Column &column = m_columns[index];
        // Cleared first, because a column may have lost its field since the last mapping.
        column.modelColumn = -1;
        const std::optional<int> modelColumn = GridLogic::indexOfField(fields, column.setup.field);
        if (!modelColumn || m_gridColumnOfModel[*modelColumn] >= 0)
            continue; // not in the model, or the field is already shown by an earlier column
        column.modelColumn = *modelColumn;
        m_gridColumnOfModel[*modelColumn] = index;
        looks[*modelColumn] = {column.setup.field, column.setup.valueAlignment, column.setup.tooltipWhenNarrow};
    }
    m_delegate->setColumnLooks(std::move(looks));
    // The titles depend on the mapping just made, so the views are told to read them again. The
    // signal comes from the proxy while the remap listens to the owner's model, so this does not
    // start another remap.
    m_titled->titlesChanged();
}

// The pointer leads into m_columns and is valid only until setColumns replaces the list. Null
// means no column has that field.
DataGrid::Column *DataGrid::findColumn(const QString &field)
{
    const std::optional<int> index = columnByName(field);
    return index ? &m_columns[*index] : nullptr;
}

const DataGrid::Column *DataGrid::findColumn(const QString &field) const
{
    const std::optional<int> index = columnByName(field);
    return index ? &m_columns[*index] : nullptr;
}

// A number outside the map gives null as well, which covers a header asking about a model column
// that has not been mapped yet.
const DataGrid::Column *DataGrid::columnOfModel(int modelColumn) const
{
    const int index = m_gridColumnOfModel.value(modelColumn, -1);
    return index >= 0 ? &m_columns[index] : nullptr;
}

// Replaces all columns. The cells are made anew, so filter texts, footer values and sort markers
// of the old columns are lost, even for a field that appears again.
void DataGrid::setColumns(const QList<ColumnSpec> &columns)
{
    for (Column &column : m_columns)
        destroyCells(column);
    m_columns.clear();
    // Forgets the last clicked title, so a click in the new set of columns does not continue the
    // old alternation.
    m_sortToggle.reset();
    for (const ColumnSpec &setup : columns) {
        Column column;
        column.setup = setup;
        createCells(column);
        // The cells must exist before this copy: the list keeps the copy, and only its pointers
        // lead to the cells later.
        m_columns << column;
    }
    mapColumns();
    applyLayout();
    updateAccessibleNames();
}

int DataGrid::columnCount() const
{
    return int(m_columns.size());
}

// The number must lie in 0 to columnCount() - 1. The result reflects later changes of visibility
// and width, and the reference ends with the next setColumns.
const DataGrid::ColumnSpec &DataGrid::columnSpec(int column) const
{
    return m_columns.at(column).setup;
}

std::optional<int> DataGrid::columnByName(const QString &field) const
{
    QStringList fields;
    fields.reserve(m_columns.size());
    for (const Column &column : m_columns)
        fields << column.setup.field;
    return GridLogic::indexOfField(fields, field);
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    Column *column = findColumn(field);
    if (!column || column->setup.visible == visible)
        return;
    column->setup.visible = visible;
    applyLayout();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const Column *column = findColumn(field);
    return column && column->setup.visible;
}

// A width of 0 or less means the header's default. The value is kept even when the model lacks the
// field, and with auto-fit on it is the wanted width the fitting starts from.
void DataGrid::setColumnWidth(const QString &field, int width)
{
    if (Column *column = findColumn(field)) {
        column->setup.width = width;
        applyLayout();
    }
}

// The width on the screen, which can differ from the one set because of the minimum or auto-fit.
// Unknown, unmapped and hidden columns give 0.
int DataGrid::columnWidth(const QString &field) const
{
    const Column *column = findColumn(field);
    if (!column || column->modelColumn < 0)
        return 0;
    return m_view->horizontalHeader()->sectionSize(column->modelColumn);
}

// ---- layout of the columns ----

void DataGrid::applyLayout()
{
    {
        // Makes onSectionResized ignore the resizes and hidings of this block; otherwise they
        // would be stored as the user's widths and mirrored from view to view.
        const QScopedValueRollback applying(m_applying, true);
        int frozenLeft = m_frozenCount;
        for (Column &column : m_columns) {
            // Only columns that are really shown use up the frozen count. With a count of 2 and
            // columns A, B (hidden), C, D, the frozen ones are A and C.
            column.frozen = frozenLeft > 0 && column.modelColumn >= 0 && column.setup.visible;
            if (column.frozen)
                --frozenLeft;
        }
        // The main view shows the frozen columns too, underneath the frozen view, so column
        // positions and the total scroll width are those of a single table.
        arrangeSections(m_view, false);
        arrangeSections(m_frozen, true);
        for (GridView *view : views()) {
            QHeaderView *header = view->horizontalHeader();
            // With auto-fit the user cannot drag borders and fitWidths decides the sizes, so the
            // given widths are not applied.
            header->setSectionResizeMode(m_autoFit ? QHeaderView::Fixed : QHeaderView::Interactive);
            if (m_autoFit)
                continue;
            for (const Column &column : std::as_const(m_columns)) {
                // A hidden section reports size 0, so it is resized here as well; the header keeps
                // that size for the moment the column is shown.
                if (column.modelColumn >= 0 && header->sectionSize(column.modelColumn) != givenWidth(column))
                    header->resizeSection(column.modelColumn, givenWidth(column));
            }
        }
    }
    // The order matters. Widths come first, then each cell goes to its holder, then the band
    // heights change the height of the headers; only after that can the frozen view and the bands
    // be placed from the final rectangles.
    fitWidths();
    placeCells();
    updateBandHeights();
    updateFrozenGeometry();
    layoutBands();
    updateTabOrder();
}

// Brings one header into the grid's order. Hidden grid columns take a place too, so showing one
// later puts it where it belongs.
void DataGrid::arrangeSections(GridView *view, bool frozenOnly)
{
    QHeaderView *header = view->horizontalHeader();
    // The grid's columns first, in the grid's order; the model's other columns after, hidden.
    int target = 0;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.modelColumn < 0)
            continue;
        // Read anew for each column, because every move shifts the others. For grid columns on
        // model columns 2 and 0 of three, moving 2 to the front gives 2, 0, 1; model column 0 is
        // then already at place 1 and does not move.
        const int from = header->visualIndex(column.modelColumn);
        if (from != target)
            header->moveSection(from, target);
        ++target;
    }
    for (int logical = 0; logical < header->count(); ++logical) {
        const Column *column = columnOfModel(logical);
        // A model column without a grid column is hidden in both views.
        const bool shown = column && column->setup.visible && (!frozenOnly || column->frozen);
        header->setSectionHidden(logical, !shown);
    }
}

// With no width set, a default section size of 100 and a minimum of 120, the result is 120.
int DataGrid::givenWidth(const Column &column) const
{
    const int width = column.setup.width > 0 ? column.setup.width
                                            : m_view->horizontalHeader()->defaultSectionSize();
    return std::max(width, column.setup.minimumWidth);
}

// Does nothing unless auto-fit is on. The three lists run in parallel, one entry for each shown
// column, and the widths found are applied by the same position.
void DataGrid::fitWidths()
{
    if (!m_autoFit)
        return;
    QList<int> modelColumns;
    QList<int> wanted;
    QList<int> minimums;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.modelColumn < 0 || !column.setup.visible)
            continue;
        modelColumns << column.modelColumn;
        wanted << givenWidth(column);
        minimums << column.setup.minimumWidth;
    }
    // The main viewport's width includes the part under the frozen view, so frozen and scrolling
    // columns share one total.
    const QList<int> widths = GridLogic::fitWidths(wanted, minimums, m_view->viewport()->width());
    {
        // Both headers are set here directly, so onSectionResized has nothing to mirror; without
        // the mute it would also lay out the bands again after every single section.
        const QScopedValueRollback applying(m_applying, true);
        for (GridView *view : views()) {
            QHeaderView *header = view->horizontalHeader();
            for (int i = 0; i < modelColumns.size(); ++i) {
                if (header->sectionSize(modelColumns[i]) != widths[i])
                    header->resizeSection(modelColumns[i], widths[i]);
            }
        }
    }
    updateFrozenGeometry();
    layoutBands();
}

// Reached from either header when the user, or code outside the muted blocks, changes a width. It
// enforces the minimum, remembers the width, copies it to the other view and moves the cells
// along.
void DataGrid::onSectionResized(GridView *source, int modelColumn, int newSize)
{
    if (m_applying)
        return;
    QHeaderView *header = source->horizontalHeader();
    const int index = m_gridColumnOfModel.value(modelColumn, -1);
    // Hiding a section is reported as size 0; leaving that out keeps the stored width for when the
    // column comes back.
    if (index >= 0 && newSize > 0 && !header->isSectionHidden(modelColumn)) {
        Column &column = m_columns[index];
        if (newSize < column.setup.minimumWidth) {
            // This resize calls the method again with the minimum, and that inner call does the
            // rest. With a minimum of 40 and a drag to 25, the header goes to 40, and 40 is what
            // is stored and mirrored.
            header->resizeSection(modelColumn, column.setup.minimumWidth);
            return;
        }
        if (!m_autoFit)
            column.setup.width = newSize; // the user's width is kept when the layout is applied again
        QHeaderView *other = (source == m_view ? m_frozen : m_view)->horizontalHeader();
        if (other->sectionSize(modelColumn) != newSize) {
            // Muted so that the other header's signal does not come back here.
            const QScopedValueRollback applying(m_applying, true);
            other->resizeSection(modelColumn, newSize);
        }
    }
    updateFrozenGeometry();
    layoutBands();
}

// A vertical header applies its default size to all shown rows, dragged ones included, and to rows
// added later. Heights of 0 or less are ignored.
void DataGrid::setUniformRowHeight(int height)
{
    if (height <= 0)
        return;
    for (GridView *view : views()) {
        if (view->verticalHeader()->defaultSectionSize() != height)
            view->verticalHeader()->setDefaultSectionSize(height);
    }
}

// ---- filter and footer cells ----

void DataGrid::createCells(Column &column)
{
    const QString title = titleOf(column.setup);
    // Cells start out in the scrolling holders; placeCells moves those of frozen columns. With any
    // other kind of filter filterCell stays null, which the rest of the code checks for.
    if (column.setup.filter == FilterCell::Text) {
        column.filterCell = new QLineEdit(m_filterScrollingCells);
    } else if (column.setup.filter == FilterCell::List) {
        auto *combo = new QComboBox(m_filterScrollingCells);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert); // typed texts must not land in the owner's model
        // The cell is as wide as its column: no need to read every value of a long list to size it.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // No entry is chosen at the start, so the filter begins empty.
        combo->setCurrentIndex(-1);
        // activated is emitted only for a choice made by the user, so texts set by setFilterText
        // or changed by the model do not apply the filter.
        connect(combo, &QComboBox::activated, this, &DataGrid::filterApplied);
        // The edit line inside the combo box is a widget with events of its own; eventFilter
        // treats them as the cell's.
        combo->lineEdit()->installEventFilter(this);
        column.filterCell = combo;
    }
    if (column.filterCell) {
        column.filterCell->setObjectName(QStringLiteral("filter_") + column.setup.field);
        column.filterCell->setAccessibleName(QStringLiteral("Фильтр: ") + title);
        column.filterCell->installEventFilter(this);
        column.filterCell->hide();
    }

    // Every column gets a footer cell, even one without a footer setting; layoutBands, placeCells
    // and footerText use it without a null check.
    auto *footer = new QLabel(m_footerScrollingCells);
    footer->setObjectName(QStringLiteral("footer_") + column.setup.field);
    footer->setAccessibleName(QStringLiteral("Итог: ") + title);
    footer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    footer->setMargin(2);
    footer->setAlignment(column.setup.footerAlignment);
    footer->setWordWrap(column.setup.footerWordWrap);
    // A static text is set once here. A Sum cell stays empty until the owner calls setFooterValue.
    if (column.setup.footer == Footer::StaticText)
        setFooterCellText(footer, column.setup.footerText);
    footer->hide();
    column.footerCell = footer;
}

void DataGrid::destroyCells(Column &column)
{
    // deleteLater: the owner may replace the columns from a slot a filter cell's signal called.
    for (QWidget *cell : {column.filterCell, static_cast<QWidget *>(column.footerCell)}) {
        if (!cell)
            continue;
        cell->removeEventFilter(this);
        // The old cell lives on until control returns to the event loop. Without its name, a
        // search by object name finds only the cell that replaces it.
        cell->setObjectName({});
        cell->hide();
        cell->deleteLater();
    }
    column.filterCell = nullptr;
    column.footerCell = nullptr;
    column.listWatch = nullptr; // a child of the list cell
}

void DataGrid::placeCells()
{
    bool moved = false;
    for (Column &column : m_columns) {
        const std::pair<QWidget *, QWidget *> cells[] = {
            {column.filterCell, column.frozen ? m_filterFrozenCells : m_filterScrollingCells},
            {column.footerCell, column.frozen ? m_footerFrozenCells : m_footerScrollingCells}};
        for (const auto &[cell, holder] : cells) {
            if (cell && cell->parentWidget() != holder) {
                // A change of parent hides the widget; layoutBands, called later in applyLayout,
                // shows it again where it is due.
                cell->setParent(holder);
                moved = true;
            }
        }
    }
    // Cells are created in the grid's order, so the order of children is disturbed only when a
    // cell changes its holder and lands at the end.
    if (!moved)
        return;
    // Assistive technology lists a holder's cells in the order of its children: left to right.
    for (const Column &column : std::as_const(m_columns)) {
        // raise moves a widget to the end of its parent's children, so raising all of them in the
        // grid's order leaves them in that order.
        if (column.filterCell)
            column.filterCell->raise();
        column.footerCell->raise();
    }
}

void DataGrid::updateBandHeights()
{
    int filterHeight = 0;
    bool footerWraps = false;
    for (const Column &column : std::as_const(m_columns)) {
        // The tallest filter cell sets the height, hidden columns included, so showing a column
        // does not make the row jump. With the filter row off the height stays 0 and the band
        // disappears.
        if (m_filterRowVisible && column.filterCell)
            filterHeight = std::max(filterHeight, column.filterCell->sizeHint().height());
        footerWraps = footerWraps || (column.setup.visible && column.setup.footerWordWrap);
    }
    // Both headers get the same band, which keeps titles and first rows of the two views level.
    for (GridView *view : views())
        view->gridHeader()->setBandHeight(filterHeight);

    // One visible column with word wrap makes the footer two lines high for all. With a line
    // spacing of 15 the height is 23, or 38 with wrapping.
    const int lines = footerWraps ? 2 : 1;
    m_footer->setFixedHeight(lines * fontMetrics().lineSpacing() + 8);
    m_footer->setVisible(m_footerRows > 0);
}

// Places the filter and footer cells under and over their columns. It only reads section positions
// and sizes, so it has to run after every change of width, scroll position, header height or
// viewport.
void DataGrid::layoutBands()
{
    const int frozen = std::min(frozenWidth(), m_view->viewport()->width());
    const QRect viewport = m_view->viewport()->geometry();
    // Translates the viewport's left edge into the footer's coordinates, so that the cells begin
    // where the columns do, to the right of the row headers.
    const int footerLeft = m_view->x() + viewport.x() - m_footer->x();
    const int footerHeight = m_footer->height();
    m_footerFrozenCells->setGeometry(footerLeft, 0, frozen, footerHeight);
    m_footerScrollingCells->setGeometry(footerLeft + frozen, 0, std::max(0, viewport.width() - frozen),
                                    footerHeight);

    // The filter row covers the band under the titles; its scrolling cells start where the frozen
    // area ends, as the footer's do.
    const GridHeader *titles = m_view->gridHeader();
    const int filterHeight = titles->bandHeight();
    const QRect titlesRect = titles->geometry();
    // The row ends flush with the bottom of the titles. With the view and the titles at y 0,
    // titles 50 high and a filter height of 22, bottom() is 49 and the row starts at 28.
    m_filterRow->setGeometry(m_view->x() + titlesRect.x(), m_view->y() + titlesRect.bottom() + 1 - filterHeight,
                             titlesRect.width(), filterHeight);
    m_filterFrozenCells->setGeometry(0, 0, frozen, filterHeight);
    m_filterScrollingCells->setGeometry(frozen, 0, std::max(0, titlesRect.width() - frozen), filterHeight);
    m_filterRow->setVisible(filterHeight > 0 && !titles->isHidden());

    for (const Column &column : std::as_const(m_columns)) {
        const bool shown = column.modelColumn >= 0 && column.setup.visible;
        // Positions come from the view that really shows the column; the main view's position of a
        // frozen column moves away when it scrolls.
        const QHeaderView *header = (column.frozen ? m_frozen : m_view)->horizontalHeader();
        const int x = shown ? header->sectionViewportPosition(column.modelColumn) : 0;
        const int width = shown ? header->sectionSize(column.modelColumn) : 0;
        // The scrolling holder itself starts at the end of the frozen area. With 80 frozen pixels
        // a column at 200 gets 120 inside the holder; one scrolled to 50 gets -30, and the holder
        // clips the part under the frozen columns.
        const int left = column.frozen ? x : x - frozen;
        if (column.filterCell) {
            column.filterCell->setGeometry(left, 0, width, filterHeight);
            column.filterCell->setVisible(shown && filterHeight > 0);
        }
        column.footerCell->setGeometry(left, 0, width, footerHeight);
        column.footerCell->setVisible(shown);
    }
}

// Measured on the main view, whose sections exist whether or not the frozen view is shown.
// applyLayout marks only mapped, visible columns as frozen, so modelColumn is valid there.
int DataGrid::frozenWidth() const
{
    int width = 0;
    for (const Column &column : m_columns) {
        if (column.frozen)
            width += m_view->horizontalHeader()->sectionSize(column.modelColumn);
    }
    return width;
}

// Lays the frozen view over the main one's titles and cells. The width is limited to the viewport,
// so many frozen columns cannot spill over the vertical scroll bar.
void DataGrid::updateFrozenGeometry()
{
    QList<int> frozenColumns;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.frozen)
            frozenColumns << column.modelColumn;
    }
    const QRect viewport = m_view->viewport()->geometry();
    const int width = std::min(frozenWidth(), viewport.width());
    // Set before the early return, so that an area given earlier is also taken back when no column
    // is frozen any more.
    m_view->setFrozenArea(frozenColumns, width);
    if (frozenColumns.isEmpty() || width <= 0) {
        m_frozen->hide();
        return;
    }
    const QHeaderView *header = m_view->horizontalHeader();
    // Starts at the titles when they are shown, so that the frozen view's own titles cover those
    // of the main view.
    const int top = header->isHidden() ? viewport.y() : header->geometry().y();
    // Equal title heights, filter band included, are what keeps the rows of the two views on one
    // line.
    m_frozen->horizontalHeader()->setFixedHeight(header->height());
    m_frozen->setGeometry(viewport.x(), top, width, viewport.bottom() - top + 1);
    m_frozen->show();
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

// The range is set before the value, since a slider cuts a value to its range. The bar is shown
// only when there is something to scroll.
void DataGrid::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// Part of every layout, so that the chain also follows new cells and cells moved between holders.
// The first filter cell's own predecessor is left as it is.
void DataGrid::updateTabOrder()
{
    // Filter cells from left to right, then the table.
    QWidget *previous = nullptr;
    for (const Column &column : std::as_const(m_columns)) {
        if (!column.filterCell)
            continue;
        if (previous)
            setTabOrder(previous, column.filterCell);
        previous = column.filterCell;
    }
    if (previous)
        setTabOrder(previous, m_view);
}

void DataGrid::updateAccessibleNames()
{
    const QString name = accessibleName();
    m_view->setAccessibleName(name);
    m_frozen->setAccessibleName(name.isEmpty() ? QStringLiteral("Закреплённые столбцы")
                                               : name + QStringLiteral(": закреплённые столбцы"));
    m_footer->setAccessibleName(QStringLiteral("Итоговая строка"));
}

void DataGrid::applyPalettes()
{
    for (GridView *view : views()) {
        // The selected row keeps its colour when the grid loses focus. The colours come from the
        // grid's own palette: on a palette change the grid hears of it before its children.
        QPalette palette = view->palette();
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, this->palette().color(QPalette::Active, role));
        // This palette goes to a child, so the grid gets no PaletteChange of its own from it, and
        // changeEvent can call this method without a loop.
        view->setPalette(palette);

        // An invalid colour, the state before one is set, leaves the palette alone; the same holds
        // for the titles and the footer.
        if (m_cellsColor.isValid()) {
            QPalette cells = view->viewport()->palette();
            cells.setColor(QPalette::Base, m_cellsColor);
            view->viewport()->setPalette(cells);
        }
        if (m_titleColor.isValid()) {
            QPalette titles = view->horizontalHeader()->palette();
            titles.setColor(QPalette::Button, m_titleColor);
            titles.setColor(QPalette::Window, m_titleColor);
            view->horizontalHeader()->setPalette(titles);
        }
    }
    // The filter row and its cells take the titles' colour, as the band under the titles does.
    QPalette filterRow = palette();
    if (m_titleColor.isValid()) {
        filterRow.setColor(QPalette::Button, m_titleColor);
        filterRow.setColor(QPalette::Window, m_titleColor);
    }
    m_filterRow->setPalette(filterRow);
    if (m_footerColor.isValid()) {
        QPalette footer = m_footer->palette();
        footer.setColor(QPalette::Window, m_footerColor);
        m_footer->setPalette(footer);
    }
}

// ---- title row ----

void DataGrid::onTitleClicked(int modelColumn)
{
    const int index = m_gridColumnOfModel.value(modelColumn, -1);
    // Clicks on titles of columns the grid does not know or that are not sortable change nothing,
    // not even the remembered order.
    if (index < 0 || !m_columns[index].setup.sortable)
        return;
    Column &column = m_columns[index];
    const Qt::SortOrder order = m_sortToggle.click(column.setup.field);
    // The owner orders its record set by one field, so only that title shows a marker.
    for (Column &other : m_columns)
        other.marker.reset();
    column.marker = order;
    updateTitles();
    // Emitted last, so that the owner's slot finds the new marker in place and can clear or
    // replace it, for example when the sort fails.
    emit sortRequested(column.setup.field, order);
}

// A repaint is enough: the headers fetch title and marker through the look provider.
void DataGrid::updateTitles()
{
    for (GridView *view : views())
        view->horizontalHeader()->viewport()->update();
}

// Unlike a click on a title, this leaves the markers of other columns and the remembered click
// order as they are, and emits no signal.
void DataGrid::setSortMarker(const QString &field, Qt::SortOrder order)
{
    if (Column *column = findColumn(field)) {
        column->marker = order;
        updateTitles();
    }
}

void DataGrid::clearSortMarker(const QString &field)
{
    if (Column *column = findColumn(field)) {
        column->marker.reset();
        updateTitles();
    }
}

void DataGrid::clearSortMarkers()
{
    for (Column &column : m_columns)
        column.marker.reset();
    updateTitles();
}

// An unknown field and a column without a marker give the same empty result.
std::optional<Qt::SortOrder> DataGrid::sortMarker(const QString &field) const
{
    const Column *column = findColumn(field);
    return column ? column->marker : std::nullopt;
}

// ---- filter row ----

void DataGrid::setFilterRowVisible(bool visible)
{
    if (m_filterRowVisible == visible)
        return;
    m_filterRowVisible = visible;
    updateBandHeights();
    layoutBands();
}

bool DataGrid::isFilterRowVisible() const
{
    return m_filterRowVisible;
}

// Gives a list cell its entries and keeps the text typed so far. Ignored for an unknown field, a
// column whose filter is no list, and a null model.
void DataGrid::setFilterListModel(const QString &field, QAbstractItemModel *model, int modelColumn)
{
    Column *column = findColumn(field);
    auto *combo = column ? qobject_cast<QComboBox *>(column->filterCell) : nullptr;
    if (!combo || !model)
        return;
    // Taken before setModel, which chooses an entry and overwrites the text.
    const QString text = combo->currentText();
    // Deleting the old watch cuts the connections to the previous model, so it no longer touches
    // this cell's text.
    delete column->listWatch;
    combo->setModel(model);
    combo->setModelColumn(modelColumn);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);

    // A combo box replaces its text when its model resets or gains its first rows; the filter cell
    // keeps what the user typed. Connected after the combo box, so these run after its own slots.
    auto *watch = new QObject(combo);
    column->listWatch = watch;
    // The two lambdas are copied into several connections and have to see one string; it lives as
    // long as the last of them.
    auto kept = std::make_shared<QString>();
    const auto keep = [combo, kept] { *kept = combo->currentText(); };
    const auto restore = [combo, kept] {
        // Setting the same text again would move the cursor to the end while the user is typing.
        if (combo->currentText() != *kept)
            combo->setEditText(*kept);
    };
    // Each change of the list comes as a pair of signals: the text is stored before it and put
    // back after it. With the watch as context, the connections end when it is deleted or the
    // combo box goes.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, watch, keep);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, watch, keep);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, watch, keep);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, watch, keep);
    connect(model, &QAbstractItemModel::modelReset, watch, restore);
    connect(model, &QAbstractItemModel::rowsInserted, watch, restore);
    connect(model, &QAbstractItemModel::rowsRemoved, watch, restore);
    connect(model, &QAbstractItemModel::layoutChanged, watch, restore);
}

QString DataGrid::filterText(const QString &field) const
{
    const Column *column = findColumn(field);
    return column ? cellText(column->filterCell) : QString();
}

// Does not emit filterApplied; the owner applies the filter itself after setting texts.
void DataGrid::setFilterText(const QString &field, const QString &text)
{
    if (Column *column = findColumn(field))
        setCellText(column->filterCell, text);
}

// Holds only columns with text, hidden ones included. A text of blanks counts as a filter, since
// nothing is trimmed.
QMap<QString, QString> DataGrid::filterTexts() const
{
    QMap<QString, QString> texts;
    for (const Column &column : m_columns) {
        const QString text = cellText(column.filterCell);
        if (!text.isEmpty())
            texts.insert(column.setup.field, text);
    }
    return texts;
}

void DataGrid::clearFilterTexts()
{
    for (Column &column : m_columns)
        setCellText(column.filterCell, {});
}

// ---- footer row ----

void DataGrid::setFooterRowCount(int count)
{
    // There is one footer row at most: 5 becomes 1 and -2 becomes 0.
    m_footerRows = std::clamp(count, 0, 1);
    updateBandHeights();
    layoutBands();
}

int DataGrid::footerRowCount() const
{
    return m_footerRows;
}

// The value is finished text; the grid adds nothing up. Columns without a Sum footer ignore it,
// which protects static texts.
void DataGrid::setFooterValue(const QString &field, const QString &value)
{
    Column *column = findColumn(field);
    if (column && column->setup.footer == Footer::Sum)
        setFooterCellText(column->footerCell, value);
}

QString DataGrid::footerText(const QString &field) const
{
    const Column *column = findColumn(field);
    return column ? column->footerCell->text() : QString();
}

// ---- frozen columns, widths ----

void DataGrid::setFrozenColumnCount(int count)
{
    // Negative counts mean none. A count above the number of visible columns is kept and freezes
    // them all.
    count = std::max(count, 0);
    if (count == m_frozenCount)
        return;
    m_frozenCount = count;
    applyLayout();
}

int DataGrid::frozenColumnCount() const
{
    return m_frozenCount;
}

// Switching off brings back the widths from before, because fitted sizes are never written to the
// column's setup.
void DataGrid::setAutoFitWidths(bool on)
{
    if (on == m_autoFit)
        return;
    m_autoFit = on;
    applyLayout();
}

bool DataGrid::autoFitWidths() const
{
    return m_autoFit;
}

// ---- selection ----

void DataGrid::setWheelMovesCurrentRow(bool on)
{
    m_wheelMovesRow = on;
    // Drops a partly turned notch, so that it does not add to the first turn after the switch.
    m_wheelAngle = 0;
}

bool DataGrid::wheelMovesCurrentRow() const
{
    return m_wheelMovesRow;
}

// Returns true when the wheel event is used up, even if the row has not moved yet, so that the
// view does not scroll on parts of a notch.
bool DataGrid::moveRowByWheel(QWheelEvent *wheel)
{
    const QPoint angle = wheel->angleDelta();
    if (angle.y() == 0 || std::abs(angle.x()) > std::abs(angle.y()))
        return false; // sideways the view scrolls as usual
    // A fine-grained wheel sends parts of a notch; the row moves once a whole notch is turned.
    m_wheelAngle += angle.y();
    // A full notch is 120. Three events of 50 add up to 50, 100 and 150: the third moves one row
    // and leaves 30. Division cuts towards zero, so -150 gives one notch the other way and leaves
    // -30.
    const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
    // The lower bound of 0 matters because setCurrentRow takes a negative row as a request to
    // clear the selection. With no current row, -1, a notch either way leads to row 0.
    if (notches != 0)
        setCurrentRow(std::max(currentRow() - notches, 0)); // turning away from oneself moves down
    wheel->accept();
    return true;
}

int DataGrid::currentRow() const
{
    const QItemSelectionModel *selection = m_view->selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

// A negative row clears both selection and current cell; a row past the end becomes the last one.
// In an empty model the call changes nothing.
void DataGrid::setCurrentRow(int row)
{
    QItemSelectionModel *selection = m_view->selectionModel();
    if (!m_model || !selection)
        return;
    if (row < 0) {
        selection->clear();
        return;
    }
    // A model that loads in portions is asked for more until the row exists. With 100 rows loaded,
    // 100 for each fetch and row 250 wanted, two fetches bring 300 rows.
    while (row >= m_model->rowCount() && m_model->canFetchMore({})) {
        const int before = m_model->rowCount();
        m_model->fetchMore({});
        // A fetch that brings nothing ends the loop, which would otherwise never finish if
        // canFetchMore stays true.
        if (m_model->rowCount() == before)
            break;
    }
    row = std::min(row, m_model->rowCount() - 1);
    if (row < 0)
        return;
    // Keep the column of the current cell, so the view does not jump sideways.
    int column = selection->currentIndex().column();
    // Without a current cell the column is -1. The replacement is the first visible column in the
    // grid's order, which need not be the model's first.
    if (column < 0 || m_view->isColumnHidden(column)) {
        column = 0;
        for (const Column &c : std::as_const(m_columns)) {
            if (c.modelColumn >= 0 && c.setup.visible) {
                column = c.modelColumn;
                break;
            }
        }
    }
    // The index must come from the proxy, the model the views and the selection work on. Row and
    // column numbers are the same as in the owner's model.
    const QModelIndex index = m_titled->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

// ---- painting ----

void DataGrid::setCellBackgroundHook(CellBackgroundHook hook)
{
    m_delegate->setBackgroundHook(std::move(hook));
    // The delegate is asked only while cells are painted, so a new hook shows after a repaint. An
    // owner whose hook depends on outside state calls repaintCells itself when that changes.
    repaintCells();
}

void DataGrid::repaintCells()
{
    for (GridView *view : views())
        view->viewport()->update();
}

void DataGrid::setCellsColor(const QColor &color)
{
    m_cellsColor = color;
    applyPalettes();
}

void DataGrid::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    applyPalettes();
}

void DataGrid::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    applyPalettes();
}

void DataGrid::setContextMenu(QMenu *menu)
{
    m_contextMenu = menu;
}

// ---- finding ----

void DataGrid::setSearchHook(SearchHook hook)
{
    m_searchHook = std::move(hook);
}

// The result has three meanings: a row number, -1 for no match, and no value when the owner's
// search hook failed. Searches only the visible columns and starts below the current row, or at
// row 0 when there is none.
std::optional<int> DataGrid::searchNext(const QString &text, Qt::CaseSensitivity sensitivity)
{
    if (!m_model || text.isEmpty())
        return -1;
    QList<int> columns;
    QStringList fields;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.modelColumn >= 0 && column.setup.visible) {
            columns << column.modelColumn;
            fields << column.setup.field;
        }
    }
    if (columns.isEmpty())
        return -1;
    // The owner's hook replaces the search through the model completely; it gets field names
    // instead of column numbers.
    if (m_searchHook)
        return m_searchHook(fields, text, sensitivity, currentRow() + 1);
    // The text compared is what the delegate shows, so formatted values are found as they are read
    // on the screen. No match becomes -1 here, since an empty result is kept for a failed hook.
    const std::optional<int> row = GridLogic::findRow(
        *m_model, columns, currentRow() + 1, text, sensitivity,
        [this](const QModelIndex &index) { return m_delegate->cellText(index, m_view->locale()); });
    return row.value_or(-1);
}

// No value means the search failed, false means nothing was found; in both cases the current row
// stays where it is.
std::optional<bool> DataGrid::moveToNextMatch(const QString &text, Qt::CaseSensitivity sensitivity)
{
    const std::optional<int> row = searchNext(text, sensitivity);
    if (!row)
        return std::nullopt;
    if (*row < 0)
        return false;
    setCurrentRow(*row);
    return true;
}

// Callers of this form cannot tell a failed search from one without a match; both give false.
bool DataGrid::findNext(const QString &text, Qt::CaseSensitivity sensitivity)
{
    return moveToNextMatch(text, sensitivity).value_or(false);
}

void DataGrid::showFindDialog()
{
    // Created at the first use and kept, so it is connected once and later calls only bring it up
    // again.
    if (!m_findDialog) {
        m_findDialog = new GridFindDialog(this);
        connect(m_findDialog, &GridFindDialog::findNextRequested, this,
                [this](const QString &text, Qt::CaseSensitivity sensitivity) {
                    const std::optional<bool> found = moveToNextMatch(text, sensitivity);
                    // A failed search has been reported already; it does not say "not found".
                    m_findDialog->setNotFound(found && !*found);
                });
    }
    m_findDialog->present();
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
        // Rows return to the default height for the new font, also when the user had dragged them
        // to another one.
        setUniformRowHeight(defaultRowHeight());
        updateBandHeights();
        layoutBands();
    }
}

// Handles events of the viewports, the footer, the row headers and the filter cells, in that
// order. Returning true stops the event; false lets the widget handle it as usual.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() || watched == m_frozen->viewport()) {
        // Only the main viewport's size matters. The frozen view is resized by fitWidths itself,
        // so reacting to it would call the fitting again from within.
        if (event->type() == QEvent::Resize && watched == m_view->viewport())
            fitWidths();
        if (event->type() == QEvent::Wheel && m_wheelMovesRow)
            return moveRowByWheel(static_cast<QWheelEvent *>(event));
        return false;
    }
    if (watched == m_footer) {
        if (event->type() == QEvent::Resize)
            layoutBands();
        return false;
    }
    if (watched == m_view->verticalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease && m_draggedRowHeight > 0) {
            // Takes the height and sets the field back to 0 in one step, so a later release
            // without a drag changes nothing.
            setUniformRowHeight(std::exchange(m_draggedRowHeight, 0));
        }
        return false;
    }
    for (const Column &column : std::as_const(m_columns)) {
        QWidget *cell = column.filterCell;
        auto *combo = qobject_cast<QComboBox *>(cell);
        // Skips columns without a filter cell and goes on until the watched widget is the cell or
        // the edit line inside its combo box.
        if (!cell || (watched != cell && !(combo && watched == combo->lineEdit())))
            continue;
        if (isEnterKey(event)) {
            emit filterApplied();
            return true; // the Enter is the filter's; it must not reach the table or a dialog
        }
        // Tabbing through the filter cells brings the column into view along with its cell. Frozen
        // columns are always in view and need no scrolling.
        if (event->type() == QEvent::FocusIn && !column.frozen)
            m_view->ensureColumnVisible(column.modelColumn);
        if (event->type() == QEvent::Wheel && combo && !combo->hasFocus())
            return true; // scrolling over the grid must not change a filter on the way
        return false;
    }
    return QFrame::eventFilter(watched, event);
}
