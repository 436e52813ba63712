/*
 * Gives a test its tables on one engine, SQLite files in a temporary folder or a new Postgres
 * database, and runs the test's statements on them. The constructor fills in the database name and
 * connection string that the server branches of the other methods read. exec(), scalar() and the
 * helpers that add rows or triggers end in run(), where the engines part. In the folder mode run()
 * opens and closes a connection of its own per call, so a statement's effect has to be in the
 * files when it returns.
 */
#include "EngineTables.h"

#include "storage/Database.h"
#include "storage/Schema.h"
#include "storage/ServerConnection.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <stdexcept>

namespace {

// A trigger of a table file lies in that file: the invoice files are attached under their own names.
QString folderTrigger(const QString &table)
{
    // SQLite looks for a trigger's table in the schema of the trigger's name. run() opens
    // ZarvoBase.DB as main and attaches the others in lower case, so Invoice1 gives
    // invoice1.refuse_invoice1 and ZarvoBase gives main.refuse_zarvobase.
    const QString schema =
        table.compare(QLatin1String("ZarvoBase"), Qt::CaseInsensitive) == 0 ? QStringLiteral("main") : table.toLower();
    return schema + QStringLiteral(".refuse_") + table.toLower();
}

} // namespace

EngineTables::EngineTables(Engine engine, PostgresServer *server) : m_engine(engine), m_server(server)
{
    if (!isServer())
        return;
    if (!m_server)
        throw std::runtime_error("the server mode needs a test server");
    m_database = m_server->createDatabase();
    m_connection = m_server->connectionString(m_database);
    // The statements run one by one in the list's order, so a later one can build on an earlier
    // one.
    for (const QString &statement : Schema::serverStatements())
        m_server->execute(m_database, statement);
}

void EngineTables::connect(Database &database) const
{
    if (isServer())
        database.connectToServer(ServerConnection::parse(m_connection), places().workingTablePath());
    else
        database.connect(places());
}

void EngineTables::writeServerSettings() const
{
    if (isServer())
        m_folder.writeSettings("[Server]\r\nConnection=" + m_connection.toUtf8() + "\r\n");
}

// With wantScalar the result is the first value of the first row. Without it, an INSERT gives the
// key of its row.
QVariant EngineTables::run(const QString &statement, const QVariantList &values, bool wantScalar) const
{
    if (isServer()) {
        const bool insert = statement.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive);
        if (wantScalar || !insert) {
            if (wantScalar)
                return m_server->scalar(m_database, statement, values);
            m_server->execute(m_database, statement, values);
            // An invalid value, which toInt() turns into 0.
            return {};
        }
        // The key of the new row, from the table's key column.
        static const QRegularExpression table(QStringLiteral("INTO\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
        // "INSERT INTO Invoice1 (...)" gives invoice1 and so ends in RETURNING Code; another table
        // gets RETURNING ID. The clause is appended as text, so the statement must not end in a
        // semicolon.
        const QString name = table.match(statement).captured(1).toLower();
        const QString key = name == QLatin1String("invoice1") ? QStringLiteral("Code") : QStringLiteral("ID");
        return m_server->scalar(m_database, statement + QStringLiteral(" RETURNING ") + key, values);
    }
    // The folder's three table files on one connection: a table named without its file is found
    // in whichever file holds it.
    const QString name = QUuid::createUuid().toString();
    QVariant result;
    {
        // The connection and query live in this inner block because Qt wants no object using a
        // connection when removeDatabase() is called; the result is declared outside to outlast
        // them.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_folder.dataFile(QStringLiteral("ZarvoBase.DB")));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        for (const char *file : {"Invoice1", "Invoice2"}) {
            query.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + QString::fromLatin1(file).toLower());
            query.addBindValue(m_folder.dataFile(QString::fromLatin1(file) + QStringLiteral(".DB")));
            if (!query.exec())
                throw std::runtime_error(query.lastError().text().toStdString());
        }
        if (!query.prepare(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
        // Values are bound by position, so their order must be that of the question marks.
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        // A scalar query that finds no row gives an invalid value, not an error.
        result = wantScalar ? (query.next() ? query.value(0) : QVariant()) : query.lastInsertId();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QVariant EngineTables::exec(const QString &statement, const QVariantList &values) const
{
    return run(statement, values, false);
}

QVariant EngineTables::scalar(const QString &statement, const QVariantList &values) const
{
    return run(statement, values, true);
}

int EngineTables::addStock(const QString &name, const QString &grup, double kol, double price, const QString &data,
                           const QString &podgroup, const QString &artikul, const QString &firma, const QString &strana) const
{
    return exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {name, grup, podgroup, artikul, firma, strana, kol, price, data})
        .toInt();
}

int EngineTables::addHeader(const QString &chislo, const QString &sender, const QString &recipient, double summa) const
{
    return exec(QStringLiteral("INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) VALUES (?, ?, ?, ?)"),
                {chislo, sender, recipient, summa})
        .toInt();
}

// Podgroup, Artikul, Firma and Strana are stored as empty strings, not NULL.
int EngineTables::addLine(int sootv, const QString &name, const QString &grup, double kol, double price) const
{
    return exec(QStringLiteral("INSERT INTO Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                               "VALUES (?, ?, ?, '', '', '', '', ?, ?)"),
                {sootv, name, grup, kol, price})
        .toInt();
}

void EngineTables::refuse(const QString &event, const QString &table, const QString &message, const QString &when) const
{
    QString quoted = message;
    // Doubled quotes keep the message inside its SQL literal: can't becomes can''t.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // The name holds the table but not the event, so a table takes one such trigger at a time:
    // call allow() before refusing another event.
    const QString trigger = QStringLiteral("refuse_") + table.toLower();
    if (!isServer()) {
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                 .arg(folderTrigger(table), event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, quoted));
        return;
    }
    // The function must exist before the trigger that calls it. allow() leaves it behind, hence OR
    // REPLACE for the next refusal.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
             .arg(trigger, quoted));
    // Postgres requires the parentheses around the WHEN condition, which SQLite does without.
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
             .arg(trigger, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
}

void EngineTables::allow(const QString &table) const
{
    // IF EXISTS lets this be called on a table that refuses nothing.
    exec(isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS refuse_%1 ON %2").arg(table.toLower(), table)
                    : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(folderTrigger(table)));
}

void EngineTables::addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("folder") << Engine::Folder;
    QTest::newRow("server") << Engine::Server;
}
