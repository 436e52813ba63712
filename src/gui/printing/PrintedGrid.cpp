#include "gui/printing/PrintedGrid.h"

#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/RecordSet.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>

#include <numeric>

namespace {

// The grid's font at 8 points, the size of the page header: a size in points keeps the text's
// size on a printer of any resolution, and a grid fitted to the page keeps most texts on one line.
QFont printable(QFont font)
{
    font.setPointSizeF(8);
    return font;
}

} // namespace

std::shared_ptr<PrintedGrid> PrintedGrid::take(const DataGrid &grid, QStringList headerLines, QStringList afterGridLines)
{
    const auto *model = qobject_cast<const RecordSetModel *>(grid.model());
    if (!model)
        throw Failure(QCoreApplication::translate("PrintedGrid", "Таблица «%1» не показывает набор данных, печатать нечего.")
                          .arg(grid.accessibleName()));
    const RecordSet &recordSet = model->recordSet();
    // The footer prints the sums the grid shows: those still being summed are summed now.
    recordSet.waitForFigures();

    auto printed = std::make_shared<PrintedGrid>();
    printed->headerLines = std::move(headerLines);
    printed->afterGridLines = std::move(afterGridLines);
    const bool withFooter = grid.footerRowCount() > 0;
    QStringList fields;
    for (int column = 0; column < grid.columnCount(); ++column) {
        const GridColumnSpec &setup = grid.columnSpec(column);
        // The visible columns; one whose field the record set lacks is printed empty, so that a
        // grid over a selection of other columns still shows its titles.
        if (!grid.isColumnVisible(setup.field))
            continue;
        const RecordSetModel::Form form = model->form(setup.field);
        int width = grid.columnWidth(setup.field);
        if (width <= 0)
            width = setup.width > 0 ? setup.width : grid.tableView()->horizontalHeader()->defaultSectionSize();
        printed->columns.append({setup.field, setup.shownTitle(), width,
                                 setup.valueAlignment & Qt::AlignHorizontal_Mask ? setup.valueAlignment & Qt::AlignHorizontal_Mask
                                                                                 : RecordSetModel::alignment(form),
                                 form});
        if (withFooter)
            printed->footer.append({grid.footerText(setup.field), setup.footerAlignment & Qt::AlignHorizontal_Mask,
                                    setup.footer == GridColumnSpec::Footer::Sum});
        if (recordSet.fieldIndex(setup.field) >= 0) {
            printed->m_sourceColumns.append(int(fields.size()));
            fields << setup.field;
        } else {
            printed->m_sourceColumns.append(-1);
        }
    }
    printed->cellsColor = grid.cellsColor();
    printed->titleColor = grid.titleColor();
    printed->footerColor = grid.footerColor();
    printed->cellBackground = grid.cellBackgroundHook();
    printed->cellFont = printable(grid.tableView()->font());
    printed->titleFont = printable(grid.tableView()->horizontalHeader()->font());
    if (recordSet.isOpen()) {
        // A selection of no field at all still counts its rows.
        if (fields.isEmpty())
            fields << recordSet.fieldNames().value(0);
        printed->m_rows = recordSet.rowsQuery(fields);
        printed->m_rows->setForwardOnly(true);
        printed->m_expectedRows = recordSet.rowCount();
    }
    return printed;
}

void PrintedGrid::readRows(const std::function<void(int row, const QStringList &cells)> &row) const
{
    QList<int> all(columns.size());
    std::iota(all.begin(), all.end(), 0);
    readRows(all, row);
}

void PrintedGrid::readRows(const QList<int> &wanted, const std::function<void(int row, const QStringList &cells)> &row) const
{
    if (!m_rows)
        return;
    QSqlQuery &query = *m_rows;
    const FinishedOnExit finished(query);
    Database::exec(query);
    QStringList cells(columns.size());
    int number = 0;
    while (query.next()) {
        for (const int column : wanted) {
            const int source = m_sourceColumns.at(column);
            cells[column] = source < 0 ? QString() : TextForms::display(query.value(source), columns.at(column).form);
        }
        row(number++, cells);
    }
    Database::checkRowsRead(query);
}
