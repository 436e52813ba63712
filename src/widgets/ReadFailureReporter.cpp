/*
 * Collects read failures and shows them together from the event loop. report() adds a message to
 * m_pending and posts one showPending(); m_posted and m_showing keep a second one from being
 * posted while the first is waiting or its box is open.
 */
#include "widgets/ReadFailureReporter.h"

#include "storage/RecordSets.h"
#include "widgets/MessageBoxes.h"

#include <QScopedValueRollback>

#include <utility>

ReadFailureReporter::ReadFailureReporter(MessageBoxes &boxes, QObject *parent) : QObject(parent), m_boxes(boxes) {}

void ReadFailureReporter::watch(RecordSet &recordSet)
{
    connect(&recordSet, &RecordSet::readFailed, this, &ReadFailureReporter::report);
}

void ReadFailureReporter::watch(RecordSets &sets)
{
    for (RecordSet *set : {&sets.Query1, &sets.Query2, &sets.Query3, &sets.Query4, &sets.Query5, &sets.Query6, &sets.Query7,
                           &sets.Query8, &sets.Query9, &sets.Query10, &sets.Query12, &sets.Query13, &sets.Query14, &sets.Query15})
        watch(*set);
}

void ReadFailureReporter::report(const QString &message)
{
    if (!m_pending.contains(message))
        m_pending << message;
    // While a box is up, its own event loop paints: what fails meanwhile waits for the box to close.
    if (m_posted || m_showing)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &ReadFailureReporter::showPending, Qt::QueuedConnection);
}

void ReadFailureReporter::showPending()
{
    m_posted = false;
    // Taken out before the box opens, because the box's event loop can call report() again and add
    // to m_pending.
    const QStringList messages = std::exchange(m_pending, {});
    if (messages.isEmpty())
        return;
    {
        const QScopedValueRollback showing(m_showing, true);
        m_boxes.error(messages.join(QLatin1Char('\n')));
    }
    // Repeats of what the user has just read are dropped: with A shown and A and B arriving
    // meanwhile, only B gets another box.
    for (const QString &shown : messages)
        m_pending.removeAll(shown);
    if (!m_pending.isEmpty()) {
        m_posted = true;
        QMetaObject::invokeMethod(this, &ReadFailureReporter::showPending, Qt::QueuedConnection);
    }
}
