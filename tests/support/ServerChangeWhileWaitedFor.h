#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

// Another workstation on a server, on a thread and a connection of its own: it makes its change
// in a transaction and holds it, with the locks of the rows it changed, until the server shows
// another connection waiting for a lock; then it commits. The server-side twin of
// ChangeWhileWaitedFor.
class ServerChangeWhileWaitedFor {
public:
    // connectionString: libpq keywords naming the database ("host=… port=… dbname=… user=…").
    ServerChangeWhileWaitedFor(const QString &connectionString, const QString &statement, const QVariantList &values)
    {
        m_thread = std::thread([this, connectionString, statement, values] { run(connectionString, statement, values); });
        m_changed.acquire();
    }
    ~ServerChangeWhileWaitedFor() { finish(); }
    ServerChangeWhileWaitedFor(const ServerChangeWhileWaitedFor &) = delete;
    ServerChangeWhileWaitedFor &operator=(const ServerChangeWhileWaitedFor &) = delete;

    // Whether the change was made, waited for and committed.
    bool finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_made && m_waitedFor && m_committed;
    }

private:
    void run(const QString &connectionString, const QString &statement, const QVariantList &values)
    {
        const QString name = QStringLiteral("elsewhere-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(connectionString);
            m_made = db.open() && db.transaction();
            {
                QSqlQuery query(db);
                m_made = m_made && query.prepare(statement);
                for (const QVariant &value : values)
                    query.addBindValue(value);
                m_made = m_made && query.exec() && query.numRowsAffected() > 0;
                m_changed.release();
                // A lock not granted is another connection waiting, for this one's rows: the
                // test's server serves this test alone.
                QSqlQuery waiting(db);
                for (int i = 0; m_made && i < 2000 && !m_waitedFor; ++i) {
                    m_waitedFor = waiting.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted"))
                                  && waiting.next() && waiting.value(0).toInt() > 0;
                    waiting.finish();
                    if (!m_waitedFor)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            m_committed = db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::thread m_thread;
    std::binary_semaphore m_changed{0};
    bool m_made = false;
    std::atomic<bool> m_waitedFor = false;
    bool m_committed = false;
};
