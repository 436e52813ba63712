#pragma once

#include "gui/printing/Printers.h"
#include "gui/printing/ReportPreview.h"

#include <QObject>
#include <QPointer>

class MessageBoxes;
class QWidget;

// The printers installed in the system, and the one preview window of all reports, made at the
// first report and kept beside the main window.
class SystemPrinters : public QObject, public Printers {
    Q_OBJECT
public:
    SystemPrinters(MessageBoxes &boxes, QWidget *window);
    ~SystemPrinters() override;

    QStringList installedPrinters() const override;
    void showPreview(std::shared_ptr<const PrintedGrid> report) override;

    // None before the first report.
    ReportPreview *previewWindow() const { return m_preview; }

private:
    MessageBoxes &m_boxes;
    QPointer<QWidget> m_window;
    QPointer<ReportPreview> m_preview;
};
