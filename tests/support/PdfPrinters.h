#pragma once

#include "gui/printing/PdfFile.h"
#include "gui/printing/PrintedGrid.h"
#include "gui/printing/Printers.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The text of a PDF file as pdftotext (poppler-utils), an independent reader, finds it: the
// columns laid out as on the page, a form feed after each page.
inline QString pdfText(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(reader.readAllStandardError());
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// The lines of a text pdfText() read that are not empty, their blanks squeezed.
inline QStringList pdfLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString squeezed = line.simplified();
        if (!squeezed.isEmpty())
            lines << squeezed;
    }
    return lines;
}

// The pages of a text pdfText() read.
inline QStringList pdfPages(const QString &text)
{
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Printers for tests: the printers the test says are installed (one at first), and a preview that
// writes each report to a PDF file of A4 pages and keeps its text as pdftotext reads it.
class PdfPrinters : public Printers {
public:
    QStringList installedPrinters() const override { return installed; }
    void showPreview(std::shared_ptr<const PrintedGrid> report) override
    {
        const QString path = m_folder.filePath(QStringLiteral("report%1.pdf").arg(reports.size() + 1));
        PdfFile::save(*report, PdfFile::defaultLayout(), 96, path);
        reports << pdfText(path);
    }

    // The text of the last report shown; empty when none was.
    QString lastReport() const { return reports.isEmpty() ? QString() : reports.last(); }

    QStringList installed{QStringLiteral("Принтер")};
    QStringList reports;

private:
    QTemporaryDir m_folder;
};
