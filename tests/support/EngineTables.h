#pragma once

#include "PostgresServer.h"
#include "TestProgramFolder.h"

#include "storage/Places.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Database;

// The two engines the tables can live on, for tests that run one table of cases on both.
enum class Engine { Folder, Server };
Q_DECLARE_METATYPE(Engine)

// The program's tables on one engine, for one test. There is always a temporary program folder
// (the working table, the backup folder, the settings file); in the server mode the three tables
// are a new database of the test's server, made with the server's schema, and the folder's own
// table files are not used.
class EngineTables {
public:
    // The server is needed in the server mode only; it outlives this.
    EngineTables(Engine engine, PostgresServer *server);

    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::Server; }
    TestProgramFolder &folder() { return m_folder; }
    const TestProgramFolder &folder() const { return m_folder; }
    Places places() const { return m_folder.places(); }
    // The libpq connection string of the database; empty in the folder mode.
    const QString &connectionString() const { return m_connection; }
    const QString &databaseName() const { return m_database; }

    // Connects as start-up does: to the folder's table files, or to the server with the folder's
    // working table.
    void connect(Database &database) const;
    // Config.ini naming the server, so that the main window starts on it; nothing in the folder mode.
    void writeServerSettings() const;

    // One statement with positional values on the tables (ZarvoBase, Invoice1, Invoice2 named as
    // they are); exec returns the new row's key of an INSERT of one row into a table with a key.
    QVariant exec(const QString &statement, const QVariantList &values = {}) const;
    QVariant scalar(const QString &statement, const QVariantList &values = {}) const;

    int addStock(const QString &name, const QString &grup, double kol, double price,
                 const QString &data = QStringLiteral("2004-01-26"), const QString &podgroup = {}, const QString &artikul = {},
                 const QString &firma = {}, const QString &strana = {}) const;
    int addHeader(const QString &chislo, const QString &sender, const QString &recipient, double summa) const;
    int addLine(int sootv, const QString &name, const QString &grup, double kol, double price) const;

    // Makes the table refuse the statements of an event (INSERT, UPDATE or DELETE), with the
    // message as the engine's cause, by a trigger on either engine; `when`, if given, limits it to
    // the rows of that condition (on NEW or OLD). allow() drops it again.
    void refuse(const QString &event, const QString &table, const QString &message = QStringLiteral("refused"),
                const QString &when = {}) const;
    void allow(const QString &table) const;

    // The column "engine" and a row for each engine, for a test's _data function.
    static void addEngineRows();

private:
    QVariant run(const QString &statement, const QVariantList &values, bool wantScalar) const;

    Engine m_engine;
    PostgresServer *m_server;
    TestProgramFolder m_folder;
    QString m_database;
    QString m_connection;
};
