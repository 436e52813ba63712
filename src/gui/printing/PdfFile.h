#pragma once

#include "gui/printing/GridPageLayout.h"

#include <QPageLayout>
#include <QString>

class PrintedGrid;

// Printed grids written to PDF files.
namespace PdfFile {

// A4, portrait, with the grid printers' margins of 2 mm.
QPageLayout defaultLayout();

// Writes the grid's pages in this layout and resolution (dots per inch) to a PDF file. The file
// is written under another name and takes its own name only when it is whole, so a failure leaves
// a file of that name as it was. Throws a Failure that names the file.
void save(const PrintedGrid &grid, const QPageLayout &layout, int resolution, const QString &path,
          const GridPageLayout::Progress &progress = {});

} // namespace PdfFile
