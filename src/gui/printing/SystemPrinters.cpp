/*
 * Hands each report to a single preview window and asks Qt for the printer names afresh at every
 * call.
 */
#include "gui/printing/SystemPrinters.h"

#include "gui/printing/ReportPreview.h"

#include <QPrinterInfo>

SystemPrinters::SystemPrinters(MessageBoxes &boxes, QWidget *window) : QObject(window), m_boxes(boxes), m_window(window) {}

SystemPrinters::~SystemPrinters()
{
    // The main window, as its parent, may have destroyed the preview already; the QPointer is then
    // null and the delete does nothing.
    delete m_preview;
}

QStringList SystemPrinters::installedPrinters() const
{
    return QPrinterInfo::availablePrinterNames();
}

void SystemPrinters::showPreview(std::shared_ptr<const PrintedGrid> report)
{
    if (!m_preview)
        m_preview = new ReportPreview(m_boxes, m_window);
    m_preview->showReport(std::move(report));
}
