#pragma once

#include "gui/widgets/DataGrid.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class Printers;

// A grid printer: prints a data grid as the user sees it under a page header, with lines after
// the grid, through the preview window. The grid can be changed at any time; what is printed is
// taken from it when the preview is opened.
class GridPrinter : public QObject {
    Q_OBJECT
public:
    GridPrinter(const QString &name, DataGrid *grid, QObject *parent = nullptr);

    void setGrid(DataGrid *grid);
    DataGrid *grid() const { return m_grid; }

    // The text of lines: each one ended by CR LF.
    static QString textOf(const QStringList &lines);

    // The lines printed centred at the top of every page; in the text CR LF separates them.
    void setPageHeaderCenterText(const QString &text);
    QStringList pageHeaderCenterText() const { return m_header; }

    // The lines printed after the grid's last row; in the text CR LF separates them.
    void setAfterGridText(const QString &text);
    void insertAfterGridLine(int index, const QString &line);
    void clearAfterGridText();
    QStringList afterGridText() const { return m_afterGrid; }

    // Lays out the pages from the grid, its record set and the texts as they are now and shows
    // them in the preview window; returns at once. Throws a Failure when there is nothing to print
    // from or the layout fails.
    void preview(Printers &printers) const;

private:
    QPointer<DataGrid> m_grid;
    QStringList m_header{QString()};
    QStringList m_afterGrid;
};
