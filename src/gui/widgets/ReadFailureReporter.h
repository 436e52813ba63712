#pragma once

#include <QObject>
#include <QStringList>

class MessageBoxes;
class RecordSet;

// Shows the failed reads that no handler reports (a grid painting its rows, a list dropping down,
// the journal's lines following their invoice) in the error box. The box is shown once the event
// that read has been handled, never inside a paint; the failures that come together share one box.
class ReadFailureReporter : public QObject {
    Q_OBJECT
public:
    explicit ReadFailureReporter(MessageBoxes &boxes, QObject *parent = nullptr);

    void watch(RecordSet &recordSet);

public slots:
    void report(const QString &message);

private:
    void showPending();

    MessageBoxes &m_boxes;
    QStringList m_pending;
    bool m_posted = false;  // a box is on its way
    bool m_showing = false; // a box is up
};
