#pragma once

#include "gui/printing/GridPageLayout.h"

#include <QPrintPreviewDialog>

#include <functional>

#include <memory>
#include <optional>

class MessageBoxes;
class PrintedGrid;
class QAction;
class QPrintPreviewWidget;
class QPrinter;

// The preview window of the reports: Qt's print preview with its printing and page set-up, and a
// button that saves the report as a PDF file. It does not block the window it belongs to. It keeps
// the report it shows, so that a new layout (another page size or orientation, the printing
// itself, the PDF file) prints the same report.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(MessageBoxes &boxes, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Lays out the report and shows it, in place of the report shown before. When the layout
    // fails the window is closed, holding no report, and a Failure is thrown.
    void showReport(std::shared_ptr<const PrintedGrid> report);
    const PrintedGrid *report() const { return m_report.get(); }
    int pageCount() const;

    QAction *savePdfAction() const { return m_savePdf; }
    // Writes the report, laid out for the page set up in this window, to the file; a failure
    // is shown in the error box. Returns whether the file was written.
    bool saveAsPdf(const QString &path);

public slots:
    // Asks for a file name, then writes the report to it.
    void savePdfClick();

private:
    void layOut(QPrinter *printer);
    // Runs a layout, with a progress indication when it takes longer than a second.
    void layOutShowingProgress(const std::function<void(const GridPageLayout::Progress &)> &layOut);

    MessageBoxes &m_boxes;
    QPrintPreviewWidget *m_pages;
    QAction *m_savePdf;
    std::shared_ptr<const PrintedGrid> m_report;
    std::optional<QString> m_failure; // of the last layout
    bool m_shownOnce = false;
    bool m_opening = false; // a report is being opened: its failure goes to the one who opens it
    QString m_lastFolder;
};
