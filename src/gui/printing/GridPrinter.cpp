/*
 * Keeps the grid and the lines around it until a preview is asked for, then has them taken
 * together as one printed grid and hands that to the printers. A text set later therefore shows in
 * the next preview and not in one already opened.
 */
#include "gui/printing/GridPrinter.h"

#include "gui/printing/PrintedGrid.h"
#include "gui/printing/Printers.h"
#include "gui/widgets/DataGrid.h"
#include "storage/Failure.h"

#include <algorithm>

namespace {
// A CR LF after the last line ends it and starts no new one; an empty text holds no line.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last is dropped. An empty text splits into
    // one empty string, so last() always has an element to look at.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

GridPrinter::GridPrinter(const QString &name, DataGrid *grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    setObjectName(name);
}

void GridPrinter::setGrid(DataGrid *grid)
{
    m_grid = grid;
}

void GridPrinter::setPageHeaderCenterText(const QString &text)
{
    m_header = linesOf(text);
}

void GridPrinter::setAfterGridText(const QString &text)
{
    m_afterGrid = linesOf(text);
}

void GridPrinter::insertAfterGridLine(int index, const QString &line)
{
    // An index out of range is moved to the nearest end: with two lines, -1 inserts before the
    // first and 9 after the second.
    m_afterGrid.insert(std::clamp(index, 0, int(m_afterGrid.size())), line);
}

void GridPrinter::clearAfterGridText()
{
    m_afterGrid.clear();
}

QString GridPrinter::textOf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void GridPrinter::preview(Printers &printers) const
{
    if (!m_grid)
        throw Failure(tr("Не задана таблица для печати."));
    printers.showPreview(PrintedGrid::take(*m_grid, m_header, m_afterGrid));
}
