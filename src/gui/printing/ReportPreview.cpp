/*
 * Connects a report to Qt's print preview, which asks for pages through a signal whenever it needs
 * them. showReport() stores the report and triggers the layout; layOut() paints it on the
 * preview's printer and leaves any failure in m_failure, since the signal has no way to return
 * one. While m_opening is set, showReport() picks that failure up and throws it; at other times
 * layOut() shows it in the error box. Saving as PDF paints the same report straight to a file,
 * with the same progress dialog.
 */
#include "gui/printing/ReportPreview.h"

#include "gui/printing/GridPageLayout.h"
#include "gui/printing/PdfFile.h"
#include "gui/printing/PrintedGrid.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/WaitCursor.h"
#include "storage/Failure.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

// The base class constructor has already built the preview widget and the toolbar, so both can be
// found here as children.
ReportPreview::ReportPreview(MessageBoxes &boxes, QWidget *parent)
    : QPrintPreviewDialog(parent), m_boxes(boxes), m_pages(findChild<QPrintPreviewWidget *>()),
      m_savePdf(new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Сохранить в PDF"), this))
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(tr("Предварительный просмотр"));
    // The main window stays usable while the preview is open.
    setWindowModality(Qt::NonModal);
    resize(900, 700);

    QPrinter *device = printer();
    // Without a printer the pages are those of a PDF file: A4, as paper is sold here.
    if (device->outputFormat() == QPrinter::PdfFormat)
        device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);

    m_savePdf->setObjectName(QStringLiteral("SavePdfAction"));
    m_savePdf->setToolTip(tr("Сохранить отчёт в файл PDF"));
    m_savePdf->setShortcut(QKeySequence::Save);
    if (auto *toolbar = findChild<QToolBar *>()) {
        toolbar->addSeparator();
        toolbar->addAction(m_savePdf);
    } else {
        // Without a toolbar the action still belongs to the window, so its shortcut keeps working.
        addAction(m_savePdf);
    }
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::savePdfClick);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::layOut);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showReport(std::shared_ptr<const PrintedGrid> report)
{
    m_report = std::move(report);
    m_opening = true;
    // The first showing of Qt's preview lays out its pages; later reports are laid out here.
    if (!m_shownOnce) {
        // Set before show(), and kept even if this first layout fails: Qt lays out by itself only
        // once, so the next report has to take the other branch.
        m_shownOnce = true;
        show();
    } else {
        // Laid out before show(), so that a hidden window does not come back with the pages of the
        // earlier report.
        m_pages->updatePreview();
        show();
    }
    // The layouts above ran inside those calls, so m_failure now tells how this report fared.
    m_opening = false;
    if (m_failure) {
        // The message is copied first because updatePreview() runs layOut() again, which clears
        // m_failure. The report is dropped before that call, so the second layout paints nothing
        // and cannot fail in the same way.
        const QString message = *m_failure;
        m_report.reset();
        m_pages->updatePreview();
        hide();
        throw Failure(message);
    }
    m_pages->setCurrentPage(1);
    raise();
    activateWindow();
}

int ReportPreview::pageCount() const
{
    return m_pages->pageCount();
}

void ReportPreview::layOut(QPrinter *printer)
{
    m_failure.reset();
    if (!m_report)
        return;
    // Called from a Qt signal, through which no exception may pass; a failure is kept as text
    // instead.
    try {
        layOutShowingProgress(
            [this, printer](const GridPageLayout::Progress &progress) { GridPageLayout::paint(*m_report, *printer, progress); });
    } catch (const Failure &failure) {
        m_failure = failure.message();
    } catch (const std::exception &error) {
        m_failure = QString::fromLocal8Bit(error.what());
    }
    // A layout asked for from this window (a new page set-up, the printing) tells its own failure,
    // after the window's handler has ended.
    if (m_failure && !m_opening) {
        // The queued call runs later, when another layout may have changed m_failure, so it
        // carries its own copy of the message. With this window as its context it is dropped if
        // the window is destroyed first.
        const QString message = *m_failure;
        QMetaObject::invokeMethod(
            this, [this, message] { m_boxes.error(message); }, Qt::QueuedConnection);
    }
}

bool ReportPreview::saveAsPdf(const QString &path)
{
    if (!m_report)
        return false;
    return runGuarded(m_boxes, [this, &path] {
        layOutShowingProgress([this, &path](const GridPageLayout::Progress &progress) {
            // The page layout and resolution come from the preview's printer, so the file follows
            // the page set-up chosen in this window.
            PdfFile::save(*m_report, printer()->pageLayout(), printer()->resolution(), path, progress);
        });
    });
}

// Needs a report, so callers check m_report first. An empty button text leaves the dialog without
// a cancel button, and the maximum is at least 1 because a range of 0 to 0 would show a busy bar.
void ReportPreview::layOutShowingProgress(const std::function<void(const GridPageLayout::Progress &)> &layOut)
{
    const WaitCursor wait;
    // Shown when the layout takes longer than a second; it holds off the user meanwhile.
    QProgressDialog progress(tr("Подготовка страниц отчёта…"), QString(), 0, std::max(m_report->expectedRows(), 1),
                             isVisible() ? this : parentWidget());
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(1000);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // More rows may be read than were counted when the grid was taken: with 100 expected, 120 is
    // shown as 100.
    layOut([&progress](int rows, int) { progress.setValue(std::clamp(rows, 1, progress.maximum())); });
}

void ReportPreview::savePdfClick()
{
    const QString folder = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    QString path = QFileDialog::getSaveFileName(this, tr("Сохранить в PDF"), QDir(folder).filePath(tr("Отчёт.pdf")),
                                                tr("Документы PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // "Report" becomes "Report.pdf", while a name that already has a suffix, such as "report.txt",
    // is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // Remembered before the saving, so the next dialog opens in this folder even if the file could
    // not be written.
    m_lastFolder = QFileInfo(path).absolutePath();
    saveAsPdf(path);
}
