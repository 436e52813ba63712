/*
 * Carries a search from the shortcut's dialog or from findNext() to the selection. Both ways meet
 * in moveToNextMatch(), which gets a row from searchNext() and makes it current, so the next
 * search goes on from there. The outcome has three values, found, not found and failed, and
 * findNext() folds the last two into false.
 */
#include "gui/widgets/GridSearch.h"

#include "gui/widgets/GridColumns.h"
#include "gui/widgets/GridDelegate.h"
#include "gui/widgets/GridFindDialog.h"
#include "gui/widgets/GridLogic.h"
#include "gui/widgets/GridSelection.h"
#include "gui/widgets/GridView.h"

#include <QShortcut>

#include <utility>

GridSearch::GridSearch(QWidget &grid, const GridView &view, const GridColumns &columns, const GridDelegate &delegate,
                       GridSelection &selection)
    : m_grid(grid), m_view(view), m_columns(columns), m_delegate(delegate), m_selection(selection)
{
    auto *find = new QShortcut(QKeySequence::Find, &grid);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    // The connection lasts as long as the grid and the shortcut, and the lambda uses this object,
    // so it has to stay alive while the shortcut can fire.
    QObject::connect(find, &QShortcut::activated, &grid, [this] { showDialog(); });
}

void GridSearch::setHook(Hook hook)
{
    m_hook = std::move(hook);
}

std::optional<int> GridSearch::searchNext(const QString &text, Qt::CaseSensitivity sensitivity)
{
    QAbstractItemModel *model = m_selection.model();
    if (!model || text.isEmpty())
        return -1;
    QList<int> columns;
    QStringList fields;
    // The two lists run in parallel: model columns for findRow(), field names for the hook.
    for (const int column : m_columns.shownColumns()) {
        columns << m_columns.modelColumn(column);
        fields << m_columns.setup(column).field;
    }
    if (columns.isEmpty())
        return -1;
    // With no current row this is -1 + 1, the first row; from row 4 the search starts at 5. It
    // does not wrap round to the top.
    const int fromRow = m_selection.currentRow() + 1;
    if (m_hook)
        return m_hook(fields, text, sensitivity, fromRow);
    // Matches the text the delegate gives for the view's locale, not the model's bare display
    // value.
    const std::optional<int> row =
        GridLogic::findRow(*model, columns, fromRow, text, sensitivity,
                           [this](const QModelIndex &index) { return m_delegate.cellText(index, m_view.locale()); });
    return row.value_or(-1);
}

std::optional<bool> GridSearch::moveToNextMatch(const QString &text, Qt::CaseSensitivity sensitivity)
{
    const std::optional<int> row = searchNext(text, sensitivity);
    if (!row)
        return std::nullopt;
    // A negative row must not reach setCurrentRow(), which would clear the selection.
    if (*row < 0)
        return false;
    m_selection.setCurrentRow(*row);
    return true;
}

bool GridSearch::findNext(const QString &text, Qt::CaseSensitivity sensitivity)
{
    return moveToNextMatch(text, sensitivity).value_or(false);
}

void GridSearch::showDialog()
{
    // Connecting only when the dialog is made keeps one request from running several searches.
    if (!m_dialog) {
        m_dialog = new GridFindDialog(&m_grid);
        QObject::connect(m_dialog, &GridFindDialog::findNextRequested, &m_grid,
                         [this](const QString &text, Qt::CaseSensitivity sensitivity) {
                             const std::optional<bool> found = moveToNextMatch(text, sensitivity);
                             // A failed search has been reported already; it does not say "not found".
                             m_dialog->setNotFound(found && !*found);
                         });
    }
    m_dialog->present();
}
