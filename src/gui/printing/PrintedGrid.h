#pragma once

#include "gui/widgets/DataGrid.h"
#include "gui/widgets/RecordSetModel.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One column of a printed grid.
struct PrintedColumn {
    QString field;
    QString title;
    int width = 0; // on screen, in pixels: the page's width is shared out in proportion
    Qt::Alignment alignment = Qt::AlignLeft;
    RecordSetModel::Form form = RecordSetModel::Form::Text;
};

// One cell of a printed grid's footer row.
struct PrintedFooterCell {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool total = false; // a sum of the column's amounts, printed whole as they are
};

// What a grid printer prints: a data grid as the user sees it at one moment (its shown columns in
// order with their titles and widths, its colours, fonts and footer row), the rows of the record
// set behind it, and the texts above and after the grid.
//
// The rows are not copied. Each layout reads them afresh, one after the other, by the record set's
// selection (statement, parameters, filter and order) as it stood when the grid was taken; so a
// later layout (another page size, the printing itself) prints the same report even after the
// grid has been given another record set.
class PrintedGrid {
public:
    // Throws a Failure when the grid shows no record set or its selection cannot be prepared.
    static std::shared_ptr<PrintedGrid> take(const DataGrid &grid, QStringList headerLines, QStringList afterGridLines);

    QStringList headerLines;
    QStringList afterGridLines;
    QList<PrintedColumn> columns;
    QList<PrintedFooterCell> footer;             // one cell a column; empty: no footer row
    QColor cellsColor, titleColor, footerColor;  // invalid: white
    DataGrid::CellBackgroundHook cellBackground; // none, or none answered: the cells colour
    QFont cellFont, titleFont;                   // the grid's, at 8 points

    // How many rows the record set showed when the grid was taken: a measure of the work ahead.
    int expectedRows() const { return m_expectedRows; }
    // Hands the cell texts of every row, one a column, to `row` in the order shown, read afresh
    // from the tables. A failed read throws a Failure.
    void readRows(const std::function<void(int row, const QStringList &cells)> &row) const;
    // The same for the columns given alone, by their indexes in `columns`; the other cells are empty.
    void readRows(const QList<int> &wanted, const std::function<void(int row, const QStringList &cells)> &row) const;

private:
    mutable std::optional<QSqlQuery> m_rows; // none: the record set was closed and shows no rows
    QList<int> m_sourceColumns;              // of each column, its column in m_rows; -1: none, empty cells
    int m_expectedRows = 0;
};
