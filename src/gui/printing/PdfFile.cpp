/*
 * Paints a grid through a PDF writer into a QSaveFile, whose commit puts the finished file in
 * place. An exception from the painting skips the commit, and the QSaveFile then drops what was
 * written as it is destroyed.
 */
#include "gui/printing/PdfFile.h"

#include "gui/printing/GridPageLayout.h"
#include "gui/printing/PrintedGrid.h"
#include "storage/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

namespace PdfFile {

QPageLayout defaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
}

void save(const PrintedGrid &grid, const QPageLayout &layout, int resolution, const QString &path,
          const GridPageLayout::Progress &progress)
{
    const auto failed = [&path](const QString &cause) {
        return Failure(QCoreApplication::translate("PdfFile", "Не удалось сохранить файл «%1»: %2")
                           .arg(QDir::toNativeSeparators(path), cause));
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
        // The inner block destroys the writer before the commit, so nothing can still write to the
        // file when it is closed and renamed.
        QPdfWriter writer(&file);
        writer.setCreator(QCoreApplication::applicationName());
        // Without header lines value(0) gives an empty title instead of reading past the list.
        writer.setTitle(grid.headerLines.value(0));
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        GridPageLayout::paint(grid, writer, progress);
    }
    if (!file.commit())
        throw failed(file.errorString());
}

} // namespace PdfFile
