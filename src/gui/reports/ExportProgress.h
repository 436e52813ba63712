#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of an export that takes longer than about a second: a dialog with the rows written
// and a button that stops the export; the rows written until then stay in the workbook.
class ExportProgress {
public:
    ExportProgress(QWidget *parent, int rows);
    ~ExportProgress();
    ExportProgress(const ExportProgress &) = delete;
    ExportProgress &operator=(const ExportProgress &) = delete;

    // Called after each row; false once the user has stopped the export.
    bool rowWritten(int written);

    static constexpr int showAfterMs = 1000;

private:
    QWidget *m_parent;
    int m_rows;
    QElapsedTimer m_clock;
    qint64 m_lastUpdate = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};
