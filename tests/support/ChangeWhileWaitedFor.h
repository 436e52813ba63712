#pragma once

#include "storage/Database.h"
#include "storage/SqliteHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

// Another workstation on a thread and a connection of its own: it takes the write lock of a table
// file and makes its change, then holds it uncommitted until the connection watched waits for the
// lock, and commits.
class ChangeWhileWaitedFor {
public:
    ChangeWhileWaitedFor(const QString &tableFile, const QString &statement, const QVariantList &values, Database &watched)
        : m_watched(sqliteHandleOf(watched.connection().driver())), m_busyTimeout(watched.busyTimeout())
    {
        // Every wait of the watched connection for a lock is seen; it waits up to ten seconds.
        sqlite3_busy_handler(m_watched, &ChangeWhileWaitedFor::waitForLock, this);
        m_thread = std::thread([this, tableFile, statement, values] { run(tableFile, statement, values); });
        m_changed.acquire();
    }
    ~ChangeWhileWaitedFor() { finish(); }
    ChangeWhileWaitedFor(const ChangeWhileWaitedFor &) = delete;
    ChangeWhileWaitedFor &operator=(const ChangeWhileWaitedFor &) = delete;

    // Whether the change was made, waited for and committed.
    bool finish()
    {
        if (m_thread.joinable()) {
            m_thread.join();
            sqlite3_busy_timeout(m_watched, int(m_busyTimeout.count()));
        }
        return m_made && m_waitedFor && m_committed;
    }

private:
    static int waitForLock(void *self, int attempts)
    {
        static_cast<ChangeWhileWaitedFor *>(self)->m_waitedFor = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return attempts < 2000 ? 1 : 0;
    }
    void run(const QString &path, const QString &statement, const QVariantList &values)
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            m_made = db.open();
            QSqlQuery query(db);
            m_made = m_made && query.exec(QStringLiteral("BEGIN IMMEDIATE")) && query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            m_made = m_made && query.exec();
            m_changed.release();
            for (int i = 0; i < 2000 && !m_waitedFor; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_committed = query.exec(QStringLiteral("COMMIT"));
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    sqlite3 *m_watched;
    std::chrono::milliseconds m_busyTimeout;
    std::thread m_thread;
    std::binary_semaphore m_changed{0};
    bool m_made = false;
    std::atomic<bool> m_waitedFor = false;
    bool m_committed = false;
};
