#include "gui/widgets/ReadFailureReporter.h"

#include "gui/widgets/MessageBoxes.h"
#include "storage/RecordSet.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::milliseconds gatheringTime{40};

} // namespace

ReadFailureReporter::ReadFailureReporter(MessageBoxes &boxes, QObject *parent) : QObject(parent), m_boxes(boxes) {}

void ReadFailureReporter::watch(RecordSet &recordSet)
{
    connect(&recordSet, &RecordSet::readFailed, this, &ReadFailureReporter::report);
}

void ReadFailureReporter::report(const QString &message)
{
    if (!m_pending.contains(message))
        m_pending << message;
    // While a box is up, its own event loop paints: what fails meanwhile waits for the box to close.
    if (m_posted || m_showing)
        return;
    m_posted = true;
    // The reads of one action fail one after another on the background connection: those that
    // come within a moment share the box.
    QTimer::singleShot(gatheringTime, this, &ReadFailureReporter::showPending);
}

void ReadFailureReporter::showPending()
{
    m_posted = false;
    const QStringList messages = std::exchange(m_pending, {});
    if (messages.isEmpty())
        return;
    {
        const QScopedValueRollback showing(m_showing, true);
        m_boxes.error(messages.join(QLatin1Char('\n')));
    }
    for (const QString &shown : messages)
        m_pending.removeAll(shown);
    if (!m_pending.isEmpty()) {
        m_posted = true;
        QMetaObject::invokeMethod(this, &ReadFailureReporter::showPending, Qt::QueuedConnection);
    }
}
