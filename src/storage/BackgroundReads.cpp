/*
 * Runs SQL reads on a worker thread with a connection of its own and hands the results back on the
 * thread this object lives in. submit queues a job for a slot, an owner with a key; work takes the
 * jobs one by one, run executes them, and a queued call to deliver invokes the callback. A newer
 * job for the slot, or a cancel, discards the older one wherever it stands. m_mutex guards what
 * both threads use; the worker leaves m_latest and m_undelivered alone, so the public methods
 * belong on the object's own thread.
 */
#include "storage/BackgroundReads.h"

#include "storage/Database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>

BackgroundReads::BackgroundReads(const Database &like, QObject *parent)
    : QObject(parent), m_connect(like.connectWay()), m_like(like),
      m_connectionName(QStringLiteral("background-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The thread starts in the body, after all members are initialised, because work() uses them
    // at once.
    m_thread = std::thread([this] { work(); });
}

// Stops the worker and waits for it. The running read is interrupted so that the join need not
// wait for its end, and the lock is released before the join because the worker needs it to see
// m_stopping. Callbacks still outstanding are not called.
BackgroundReads::~BackgroundReads()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
        if (m_running && m_interruptRunning)
            m_interruptRunning();
    }
    m_wake.notify_all();
    m_thread.join();
}

// The caller must hold m_mutex. The slot's job may be queued, running or finished with its answer
// already posted; in the last case erasing the entry is enough, since deliver then finds no
// matching id.
void BackgroundReads::supersede(const Slot &slot)
{
    auto latest = m_latest.find(slot);
    if (latest == m_latest.end())
        return;
    const quint64 id = latest->second.first;
    m_latest.erase(latest);
    --m_undelivered;
    std::erase_if(m_queue, [id](const Job &job) { return job.id == id; });
    if (m_running && m_runningId == id) {
        m_runningSuperseded = true;
        if (m_interruptRunning)
            m_interruptRunning();
    }
}

void BackgroundReads::submit(const void *owner, int key, const QString &sql, const Bindings &bindings, Done done, Shape shape,
                             Urgency urgency)
{
    const Slot slot{owner, key};
    {
        std::lock_guard lock(m_mutex);
        supersede(slot);
        const quint64 id = m_nextId++;
        m_latest[slot] = {id, std::move(done)};
        ++m_undelivered;
        // The busy timeout is read here and travels with the job, so the worker does not have to
        // ask m_like for it.
        Job job{id, owner, key, sql, bindings, m_like.busyTimeout(), shape, urgency};
        if (urgency == Urgency::Rows) {
            // Rows go before all waiting figures but behind earlier rows: with R1, F1, F2 queued,
            // a new R2 gives R1, R2, F1, F2.
            const auto firstFigures = std::find_if(m_queue.begin(), m_queue.end(),
                                                   [](const Job &queued) { return queued.urgency == Urgency::Figures; });
            m_queue.insert(firstFigures, std::move(job));
        } else {
            m_queue.push_back(std::move(job));
        }
    }
    m_wake.notify_one();
}

void BackgroundReads::cancel(const void *owner)
{
    std::lock_guard lock(m_mutex);
    // Slots are ordered by owner and then key, so the smallest int leads to the owner's first
    // entry.
    for (auto it = m_latest.lower_bound({owner, std::numeric_limits<int>::min()});
         it != m_latest.end() && it->first.first == owner;) {
        // The iterator moves on before supersede erases the entry it stood on.
        const Slot slot = (it++)->first;
        supersede(slot);
    }
}

void BackgroundReads::cancel(const void *owner, int key)
{
    std::lock_guard lock(m_mutex);
    supersede({owner, key});
}

bool BackgroundReads::isPending(const void *owner, int key) const
{
    return m_latest.count({owner, key}) > 0;
}

// Must run on the object's own thread, where the posted answers are delivered. A callback may
// submit another read, which raises m_undelivered again, hence the loop. The lock is dropped
// before delivery because submit and cancel take it themselves.
void BackgroundReads::waitForIdle()
{
    while (m_undelivered > 0) {
        {
            std::unique_lock lock(m_mutex);
            m_idle.wait(lock, [this] { return m_queue.empty() && !m_running; });
        }
        // The answers are calls queued for this thread.
        QCoreApplication::sendPostedEvents(this);
    }
}

void BackgroundReads::work()
{
    std::unique_ptr<Database> database;
    // The connection is made at once, while the window is still being built, so the first read
    // does not wait for it; one that cannot be made now is tried again by the first read.
    try {
        if (m_connect) {
            auto made = std::make_unique<Database>(m_connectionName);
            m_connect(*made);
            database = std::move(made);
        }
    } catch (const std::exception &) {
        // The first read connects again and reports what fails then.
    }
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // The previous job counts as running until here, after its answer was posted, so when
            // waitForIdle sees an idle worker the answers are already waiting to be sent.
            m_running.reset();
            m_interruptRunning = nullptr;
            m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = Slot{job.owner, job.key};
            m_runningId = job.id;
            m_runningSuperseded = false;
        }
        Result result;
        std::optional<Failure> lost;
        {
            // After a lost connection, jobs with an id below m_reconnectFrom fail at once with the
            // same Failure. If job 7 meets the loss and m_nextId is 10 when the queued call below
            // runs, jobs 8 and 9 fail and job 10 clears m_lost and tries the database again. Until
            // that call runs the limit is the largest id, so every waiting job fails.
            std::lock_guard lock(m_mutex);
            if (m_lost && job.id < m_reconnectFrom)
                lost = m_lost;
            else
                m_lost.reset();
        }
        try {
            if (lost)
                throw *lost;
            if (!database) {
                if (!m_connect)
                    throw Failure(QObject::tr("Нет соединения с базой данных."));
                auto made = std::make_unique<Database>(m_connectionName);
                m_connect(*made);
                database = std::move(made);
            }
            if (database->busyTimeout() != job.busyTimeout)
                database->setBusyTimeout(job.busyTimeout);
            result = run(*database, job);
        } catch (const Failure &failure) {
            result.failure = failure;
            // A Failure passed on from m_lost is no new loss and must not push the limit up again.
            if (failure.kind() == Failure::Kind::ConnectionLost && !lost) {
                {
                    std::lock_guard lock(m_mutex);
                    m_lost = failure;
                    m_reconnectFrom = std::numeric_limits<quint64>::max();
                }
                // Once the action that met the loss is done, the reads asked for after it try again.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // The window's own connection went with it: its next statement connects again.
                        m_like.markConnectionLost();
                        std::lock_guard lock(m_mutex);
                        m_reconnectFrom = m_nextId;
                    },
                    Qt::QueuedConnection);
            }
        } catch (const std::exception &error) {
            result.failure = Failure(QString::fromLocal8Bit(error.what()));
        }
        {
            // A read superseded by now posts nothing; one superseded after this point is stopped
            // by the id check in deliver.
            std::lock_guard lock(m_mutex);
            if (m_runningSuperseded || m_stopping)
                continue;
        }
        QMetaObject::invokeMethod(
            this, [this, id = job.id, slot = Slot{job.owner, job.key}, result] { deliver(id, slot, result); },
            Qt::QueuedConnection);
    }
    // Released on this thread because a Qt SQL connection may be used only by the thread that
    // created it.
    database.reset();
}

BackgroundReads::Result BackgroundReads::run(Database &database, const Job &job)
{
    for (int attempt = 0;; ++attempt) {
        Result result;
        try {
            // The statements of a list come again and again (its pages, its count after each
            // action): the connection keeps them prepared.
            QStringList names;
            for (const auto &binding : job.bindings)
                names << binding.first;
            const std::shared_ptr<QSqlQuery> kept = database.reusable(job.sql, names);
            QSqlQuery &query = *kept;
            const FinishedOnExit finished(query);
            for (const auto &[name, value] : job.bindings)
                query.bindValue(name, value);
            {
                // The flag is tested and the interrupter published under one lock, so supersede
                // either comes first and the read never starts, or finds an interrupter to call.
                // The empty result returned here is dropped by work.
                std::lock_guard lock(m_mutex);
                if (m_runningSuperseded)
                    return {};
                m_interruptRunning = database.interrupter();
            }
            Database::exec(query);
            if (job.shape == Shape::Keys) {
                while (query.next())
                    result.keys << query.value(0).toLongLong();
                // next() also returns false on an error, so the end of the loop alone does not
                // prove that all rows were read.
                Database::checkRowsRead(query);
                return result;
            }
            const int columns = query.record().count();
            while (query.next()) {
                Row row;
                row.reserve(columns);
                for (int column = 0; column < columns; ++column)
                    row << query.value(column);
                result.rows << std::move(row);
            }
            Database::checkRowsRead(query);
            return result;
        } catch (const Failure &failure) {
            std::lock_guard lock(m_mutex);
            m_interruptRunning = nullptr;
            // An interrupt meant for the read before this one may reach this one: it is read again.
            if (failure.kind() == Failure::Kind::Interrupted && !m_runningSuperseded && attempt == 0)
                continue;
            throw;
        }
    }
}

void BackgroundReads::deliver(quint64 id, const Slot &slot, const Result &result)
{
    const auto latest = m_latest.find(slot);
    if (latest == m_latest.end() || latest->second.first != id)
        return;
    // The callback is moved out and its entry erased before the call, so it may submit to the same
    // slot again and isPending no longer reports the finished read.
    const Done done = std::move(latest->second.second);
    m_latest.erase(latest);
    --m_undelivered;
    if (done) {
        done(result);
    }
}
