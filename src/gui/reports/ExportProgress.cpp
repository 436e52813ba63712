#include "gui/reports/ExportProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
// The dialog is brought up to date this often, so that the rows do not wait for it.
constexpr qint64 updateEveryMs = 50;
} // namespace

ExportProgress::ExportProgress(QWidget *parent, int rows) : m_parent(parent), m_rows(rows)
{
    m_clock.start();
}

ExportProgress::~ExportProgress() = default;

bool ExportProgress::rowWritten(int written)
{
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed < showAfterMs || elapsed - m_lastUpdate < updateEveryMs)
        return !(m_dialog && m_dialog->wasCanceled());
    m_lastUpdate = elapsed;
    if (!m_dialog) {
        m_dialog =
            std::make_unique<QProgressDialog>(QCoreApplication::translate("ExportProgress", "Выгрузка в электронную таблицу…"),
                                              QCoreApplication::translate("ExportProgress", "Остановить"), 0, m_rows, m_parent);
        m_dialog->setObjectName(QStringLiteral("ExportProgress"));
        m_dialog->setWindowTitle(QCoreApplication::translate("ExportProgress", "Выгрузка"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    // Setting the value of a modal dialog lets it handle the clicks meanwhile.
    m_dialog->setValue(written);
    return !m_dialog->wasCanceled();
}
