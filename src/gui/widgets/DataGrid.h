#pragma once

#include "gui/widgets/GridColours.h"
#include "gui/widgets/GridColumns.h"
#include "gui/widgets/GridLogic.h"
#include "gui/widgets/GridSearch.h"
#include "gui/widgets/GridSelection.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

class GridDelegate;
class GridFilterRow;
class GridFooter;
class GridFrozenColumns;
class GridTitledModel;
class GridView;
class QAbstractItemModel;
class QMenu;
class QScrollBar;
class QTableView;

// The program's shared data grid: a table over any model whose horizontal header gives each
// column's field name through GridRoles::FieldNameRole. The owner lays out the columns by field
// name; the grid shows titles with sort markers, a filter row, a footer row, frozen leading
// columns, and a find dialog. Sorting and filtering are the owner's: the grid only asks for them
// (sortRequested, filterApplied) and the owner re-reads its record set.
//
// The grid is a facade over its parts: GridColumns (the columns apart from any window),
// GridFrozenColumns (the overlay view of the frozen columns), GridFilterRow, GridFooter,
// GridSelection (the current row), GridSearch (the find dialog and its search), GridTitledModel
// (the model the views show) and GridColours.
//
// Built for large, lazily loaded models: nothing here walks all rows. Row heights are uniform
// (the user may drag one row's border, which sets the height of every row), cells are read-only,
// selection is one whole row.
class DataGrid : public QFrame {
    Q_OBJECT

public:
    using ColumnSpec = GridColumnSpec;
    using FilterCell = GridColumnSpec::FilterCell;
    using Footer = GridColumnSpec::Footer;

    using CellBackgroundHook = std::function<std::optional<QColor>(int row, const QString &field)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The model is not owned. Its columns are matched to the grid's columns by field name
    // (FieldNameRole; the DisplayRole header text when a model gives no field names).
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;

    // Columns in display order. Model columns not named here are hidden.
    void setColumns(const QList<ColumnSpec> &columns);
    int columnCount() const;
    const ColumnSpec &columnSpec(int column) const;
    // Index of the first grid column whose field equals `field` in upper case by Russian rules.
    std::optional<int> columnByName(const QString &field) const;
    void setColumnVisible(const QString &field, bool visible);
    bool isColumnVisible(const QString &field) const;
    // The width the column is given (auto-fit scales it); columnWidth() is the width on screen.
    void setColumnWidth(const QString &field, int width);
    int columnWidth(const QString &field) const;
    // The width the column is given: the one set, or the user's, or the default; 0 for no column.
    int givenColumnWidth(const QString &field) const;

    // Sort markers only show an order; they do not sort. A click on a sortable title asks for
    // ascending order first and reverses on each further click on the same title; the grid then
    // shows that marker alone. A marker set here does not count as a click: the first click on a
    // title is always ascending, whatever marker it shows.
    void setSortMarker(const QString &field, Qt::SortOrder order);
    void clearSortMarker(const QString &field);
    void clearSortMarkers();
    std::optional<Qt::SortOrder> sortMarker(const QString &field) const;

    // The filter row appears under the titles when it is visible and some column has a filter cell.
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    // The values offered by a List filter cell. The model is not owned.
    void setFilterListModel(const QString &field, QAbstractItemModel *model, int modelColumn = 0);
    QString filterText(const QString &field) const;
    // The filter cells of the columns that have one, each of the kind its column describes, with its text.
    QList<FilterEntry> filterEntries() const;
    // Sets a cell's text without applying it.
    void setFilterText(const QString &field, const QString &text);
    // Field -> text of every filter cell that is not empty.
    QMap<QString, QString> filterTexts() const;
    void clearFilterTexts();

    // 0 or 1 footer rows. A StaticText footer shows its footerText; a Sum footer shows the value
    // the owner sets (already formatted).
    void setFooterRowCount(int count);
    int footerRowCount() const;
    void setFooterValue(const QString &field, const QString &value);
    QString footerText(const QString &field) const;

    // The first `count` visible columns stay in place while the others scroll horizontally.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const;

    // On: the visible columns fill the viewport's width, in proportion to their set widths, and
    // the user cannot drag their borders. Off: set widths apply and the user can resize.
    void setAutoFitWidths(bool on);
    bool autoFitWidths() const;

    // On: turning the mouse wheel over the cells moves the current row, one row a notch, as the
    // arrow keys do. Off (the default): the wheel scrolls the rows.
    void setWheelMovesCurrentRow(bool on) { m_selection.setWheelMovesCurrentRow(on); }
    bool wheelMovesCurrentRow() const { return m_selection.wheelMovesCurrentRow(); }

    // -1 when there is no current row.
    int currentRow() const { return m_selection.currentRow(); }
    // Selects the row (fetching rows of a lazy model as needed) and scrolls to it.
    void setCurrentRow(int row) { m_selection.setCurrentRow(row); }

    // Asked while painting each visible cell; none keeps the normal background.
    void setCellBackgroundHook(CellBackgroundHook hook);
    const CellBackgroundHook &cellBackgroundHook() const;
    // An invalid colour: the style's own.
    void setCellsColor(const QColor &color);
    QColor cellsColor() const { return m_colours.cells; }
    void setTitleColor(const QColor &color);
    QColor titleColor() const { return m_colours.titles; }
    void setFooterColor(const QColor &color);
    QColor footerColor() const { return m_colours.footer; }

    // Shown on right-click or the menu key over the cells. Not owned.
    void setContextMenu(QMenu *menu);

    // Selects the first row after the current one whose visible cells contain `text`.
    // Returns false, leaving the selection, when there is none (or the search failed).
    bool findNext(const QString &text, Qt::CaseSensitivity sensitivity) { return m_search.findNext(text, sensitivity); }

    // A search by the owner, who can ask its tables at once instead of the grid walking the model
    // row by row: given the fields of the visible columns, the text, the letter case rule and the
    // first row to look at, it answers the row found or -1, or none when the search failed (the
    // hook has told the user why). Without a hook the grid walks the model.
    using SearchHook = GridSearch::Hook;
    void setSearchHook(SearchHook hook) { m_search.setHook(std::move(hook)); }

    // The main view. It shows the model given to setModel() through a proxy of the grid that gives
    // the grid's titles as the column headers: its indexes come from its own model().
    QTableView *tableView() const;

public slots:
    // Ctrl+F does the same.
    void showFindDialog() { m_search.showDialog(); }
    // Repaint the cells, e.g. when what the background hook answers has changed.
    void repaintCells();

signals:
    void sortRequested(const QString &field, Qt::SortOrder order);
    void filterApplied();
    void currentRowChanged(int row);
    void cellClicked(int row, const QString &field);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<GridView *> views() const;

    void showTitledModel();
    void connectModel();
    void mapColumns();
    void applyLayout();
    void fitWidths();
    void onSectionResized(GridView *source, int modelColumn, int newSize);
    int defaultRowHeight() const;
    void onTitleClicked(int modelColumn);
    void updateTitles();

    void updateBandHeights();
    void layoutBands();
    void syncScrollBar();
    void updateAccessibleNames();
    void applyPalettes();

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    GridColumns m_columns;

    // The parts, children of the grid.
    GridTitledModel *m_titled; // what the views show
    GridView *m_view;
    GridFrozenColumns *m_frozenColumns;
    GridDelegate *m_delegate;
    GridFilterRow *m_filterRow;
    GridFooter *m_footer;
    QScrollBar *m_hbar;
    GridSelection m_selection;
    GridSearch m_search;
    QPointer<QMenu> m_contextMenu;

    GridLogic::SortToggle m_sortToggle;
    GridColours m_colours;
    bool m_autoFit = false;
};
