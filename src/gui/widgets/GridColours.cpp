#include "gui/widgets/GridColours.h"

#include "gui/widgets/GridView.h"

#include <QHeaderView>
#include <QPalette>

void GridColours::apply(const QPalette &grid, const QList<GridView *> &views, QWidget &filterRow, QWidget &footerRow) const
{
    for (GridView *view : views) {
        // The selected row keeps its colour when the grid loses focus. The colours come from the
        // grid's own palette: on a palette change the grid hears of it before its children.
        QPalette palette = view->palette();
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, grid.color(QPalette::Active, role));
        view->setPalette(palette);

        if (cells.isValid()) {
            QPalette cellsPalette = view->viewport()->palette();
            cellsPalette.setColor(QPalette::Base, cells);
            view->viewport()->setPalette(cellsPalette);
        }
        if (titles.isValid()) {
            QPalette titlesPalette = view->horizontalHeader()->palette();
            titlesPalette.setColor(QPalette::Button, titles);
            titlesPalette.setColor(QPalette::Window, titles);
            view->horizontalHeader()->setPalette(titlesPalette);
        }
    }
    // The filter row and its cells take the titles' colour, as the band under the titles does.
    QPalette filterPalette = grid;
    if (titles.isValid()) {
        filterPalette.setColor(QPalette::Button, titles);
        filterPalette.setColor(QPalette::Window, titles);
    }
    filterRow.setPalette(filterPalette);
    if (footer.isValid()) {
        QPalette footerPalette = footerRow.palette();
        footerPalette.setColor(QPalette::Window, footer);
        footerRow.setPalette(footerPalette);
    }
}
