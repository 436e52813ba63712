#pragma once

#include "storage/Failure.h"
#include "storage/RecordStatement.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class Database;

// Reads that must not hold up the window: counts, sums, the lists of the filter cells, the pages
// of a long list. They run one at a time on a thread of their own with a connection of their own
// to the same tables as the given one (made when this is), and each answer comes back on the
// thread that asked, as a call of its `done`. They run in the order asked, except that rows a view
// waits for go before the counts and sums: the first screen of the list a user acts on never
// waits for the figures of other lists.
//
// A read asked for under the same owner and key as an earlier one supersedes it: the earlier one
// is dropped while it waits, and stopped while it runs (SQLite's interrupt, the server's cancel),
// so typing a filter fast never queues reads. A superseded read never answers.
class BackgroundReads : public QObject {
    Q_OBJECT
public:
    using Bindings = RecordStatement::Bindings;
    using Row = QVector<QVariant>;
    struct Result {
        QVector<Row> rows;
        // Of a read of keys: the whole numbers of its one column, in their order.
        QVector<qint64> keys;
        std::optional<Failure> failure;
    };
    enum class Shape { Rows, Keys };
    using Done = std::function<void(const Result &)>;

    // The reads wait for another workstation's lock as long as `like` does at the moment they are
    // asked for: `like` stays while this does.
    explicit BackgroundReads(const Database &like, QObject *parent = nullptr);
    ~BackgroundReads() override;
    BackgroundReads(const BackgroundReads &) = delete;
    BackgroundReads &operator=(const BackgroundReads &) = delete;

    // Reads every row of the statement with the values bound, and hands them to done; a read of
    // keys reads the whole numbers of the statement's one column (a million of them take 8 MB).
    // Rows a view waits for are read before the figures asked for earlier, after the other rows.
    enum class Urgency { Figures, Rows };
    void submit(const void *owner, int key, const QString &sql, const Bindings &bindings, Done done, Shape shape = Shape::Rows,
                Urgency urgency = Urgency::Figures);
    // Supersedes every read of the owner, or the one of its key.
    void cancel(const void *owner);
    void cancel(const void *owner, int key);
    // Whether a read of the owner's key waits or runs.
    bool isPending(const void *owner, int key) const;

    // Blocks until every read asked for so far has answered or been superseded; for tests and
    // benchmarks, which look at what the window shows once the reads are in.
    void waitForIdle();

private:
    struct Job {
        quint64 id = 0;
        const void *owner = nullptr;
        int key = 0;
        QString sql;
        Bindings bindings;
        std::chrono::milliseconds busyTimeout{0};
        Shape shape = Shape::Rows;
        Urgency urgency = Urgency::Figures;
    };
    using Slot = std::pair<const void *, int>;

    void work();
    Result run(Database &database, const Job &job);
    void deliver(quint64 id, const Slot &slot, const Result &result);
    void supersede(const Slot &slot); // with the lock held

    // The way the given connection was made, copied at the start: the worker never touches it.
    std::function<void(Database &)> m_connect;
    const Database &m_like;
    QString m_connectionName;

    // Read and written on the asking thread only: the latest read of each slot and its answer.
    std::map<Slot, std::pair<quint64, Done>> m_latest;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::optional<Slot> m_running;
    quint64 m_runningId = 0;
    bool m_runningSuperseded = false;
    std::function<void()> m_interruptRunning;
    int m_undelivered = 0; // asked for and neither answered nor superseded
    quint64 m_nextId = 1;
    bool m_stopping = false;
    // The connection was found lost by a read: the reads asked for until the action that asked for
    // it is done (below this id, set then) end with the same failure at once instead of each finding
    // it anew, so one action gets one box; the reads of the next action connect again.
    std::optional<Failure> m_lost;
    quint64 m_reconnectFrom = 0;
    std::thread m_thread;
};
