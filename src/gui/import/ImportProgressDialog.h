#pragma once

#include "import/ParadoxImport.h"

#include <QPointer>
#include <QProgressDialog>

#include <chrono>

class QWidget;

// The progress of an import in a modal dialog: the table being converted and the rows done. It
// appears only when the import lasts longer than the delay; its button "Отмена" stops the import
// before anything is replaced. The import runs on the one user-interface thread, so the dialog
// lets the events through at every report.
class ImportProgressDialog : public ImportProgress {
public:
    static constexpr std::chrono::milliseconds defaultDelay{1000};

    explicit ImportProgressDialog(QWidget *parent, std::chrono::milliseconds delay = defaultDelay);
    ~ImportProgressDialog() override;
    ImportProgressDialog(const ImportProgressDialog &) = delete;
    ImportProgressDialog &operator=(const ImportProgressDialog &) = delete;

    bool report(const ImportStep &step) override;
    QProgressDialog *dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
};
