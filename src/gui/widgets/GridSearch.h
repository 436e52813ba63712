#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>

class GridColumns;
class GridDelegate;
class GridFindDialog;
class GridSelection;
class GridView;
class QWidget;

// Finding text in a data grid: the find dialog, which Ctrl+F brings up, and the search it asks for,
// among the cells of the shown columns from the row after the current one; the row found becomes
// the current one.
class GridSearch {
public:
    // A search by the grid's owner (see DataGrid::setSearchHook).
    using Hook = std::function<std::optional<int>(const QStringList &fields, const QString &text, Qt::CaseSensitivity sensitivity,
                                                  int fromRow)>;

    // The dialog and the shortcut are children of the grid; the view gives the cells' locale and
    // the delegate their texts.
    GridSearch(QWidget &grid, const GridView &view, const GridColumns &columns, const GridDelegate &delegate,
               GridSelection &selection);
    GridSearch(const GridSearch &) = delete;
    GridSearch &operator=(const GridSearch &) = delete;

    void setHook(Hook hook);

    // Selects the first row after the current one whose shown cells contain `text`.
    // Returns false, leaving the selection, when there is none (or the search failed).
    bool findNext(const QString &text, Qt::CaseSensitivity sensitivity);
    void showDialog();

private:
    // The row findNext() goes to: -1 when none matches, none when the search failed.
    std::optional<int> searchNext(const QString &text, Qt::CaseSensitivity sensitivity);
    // Selects the row searchNext() finds: true when found, false when not, none when it failed.
    std::optional<bool> moveToNextMatch(const QString &text, Qt::CaseSensitivity sensitivity);

    QWidget &m_grid;
    const GridView &m_view;
    const GridColumns &m_columns;
    const GridDelegate &m_delegate;
    GridSelection &m_selection;
    GridFindDialog *m_dialog = nullptr; // made when first shown
    Hook m_hook;
};
