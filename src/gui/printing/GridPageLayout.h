#pragma once

#include <functional>

class PrintedGrid;
class QPagedPaintDevice;

// Lays a printed grid out on pages.
namespace GridPageLayout {

// Told after each page is laid out: the rows laid out so far and the pages.
using Progress = std::function<void(int rows, int pages)>;

// Paints the grid on the device, which no painter holds yet, from its first page on, within the
// device's margins, and returns the number of pages. The page header's lines stand centred at the
// top of every page in bold 8-point sans, the column titles under them; the grid fills the width
// of the page, its columns widened or narrowed in proportion to their widths on screen, yet each
// column of numbers, amounts or dates at least as wide as the widest of them (the rows are read
// once to measure them, then again to print them), so that they stand whole; long texts wrap at
// their blanks and their row grows to show them; the footer row follows the last row and the
// after-grid lines follow the grid. Printed in the grid's colours. Throws a Failure when the
// device cannot be painted on or reading the rows fails.
int paint(const PrintedGrid &grid, QPagedPaintDevice &device, const Progress &progress = {});

} // namespace GridPageLayout
