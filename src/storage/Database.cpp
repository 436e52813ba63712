#include "storage/Database.h"

#include "storage/Failure.h"
#include "storage/TextFunctions.h"

#include <QFileInfo>
#include <QSqlError>

namespace {

QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

QString tableFailure(const QString &path, const QSqlError &error)
{
    const QString text = engineMessage(error);
    if (text.contains(QLatin1String("not a database"), Qt::CaseInsensitive))
        return QObject::tr("Файл «%1» не является таблицей базы данных.").arg(path);
    if (text.contains(QLatin1String("locked"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        return QObject::tr("Таблица «%1» занята другой рабочей станцией: %2").arg(path, text);
    return QObject::tr("Не удалось открыть таблицу «%1»: %2").arg(path, text);
}

} // namespace

Database::Database(QString connectionName) : m_connectionName(std::move(connectionName)) {}

Database::~Database()
{
    disconnect();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::isConnected() const
{
    return QSqlDatabase::contains(m_connectionName) && connection().isOpen();
}

void Database::connect(const Places &places)
{
    disconnect();
    const QString stockPath = places.inDatabaseFolder(QStringLiteral("ZarvoBase.DB"));
    // SQLite would make an empty file for a missing one; the program never creates a table.
    if (!QFileInfo(stockPath).isFile())
        throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(stockPath));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(stockPath);
        // Another workstation holding a lock is waited for rather than reported at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            const QString message = tableFailure(stockPath, db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw Failure(message);
        }
    }
    m_folder = places.databaseFolder();
    try {
        TextFunctions::registerOn(connection());
        checkTable(stockPath, QStringLiteral("main"), QStringLiteral("ZarvoBase"));
        attach(places.inDatabaseFolder(QStringLiteral("Invoice1.DB")), QStringLiteral("invoice_headers"),
               QStringLiteral("Invoice1"));
        attach(places.inDatabaseFolder(QStringLiteral("Invoice2.DB")), QStringLiteral("invoice_lines"),
               QStringLiteral("Invoice2"));
        attach(places.workingTablePath(), QStringLiteral("working"), QStringLiteral("Temp"));
    } catch (...) {
        disconnect();
        throw;
    }
}

void Database::attach(const QString &path, const QString &schema, const QString &table)
{
    if (!QFileInfo(path).isFile())
        throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(path));
    QSqlQuery query(connection());
    // The schema name is ours; the file name is bound, never spliced into the statement.
    if (!query.prepare(QStringLiteral("ATTACH DATABASE :file AS ") + schema))
        throw Failure(tableFailure(path, query.lastError()));
    query.bindValue(QStringLiteral(":file"), path);
    if (!query.exec())
        throw Failure(tableFailure(path, query.lastError()));
    checkTable(path, schema, table);
}

void Database::checkTable(const QString &path, const QString &schema, const QString &table)
{
    QSqlQuery query(connection());
    // Only a rollback journal lets one transaction commit atomically over several attached files.
    if (!query.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema)))
        throw Failure(tableFailure(path, query.lastError()));
    query.finish();
    if (!query.prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=:table").arg(schema)))
        throw Failure(tableFailure(path, query.lastError()));
    query.bindValue(QStringLiteral(":table"), table);
    if (!query.exec())
        throw Failure(tableFailure(path, query.lastError()));
    if (!query.next())
        throw Failure(QObject::tr("Файл «%1» не содержит таблицы %2.").arg(path, table));
}

void Database::disconnect()
{
    m_reusable.clear();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_inTransaction = false;
}

QSqlQuery Database::prepare(const QString &statement) const
{
    if (!isConnected())
        throw Failure(QObject::tr("Нет соединения с базой данных."));
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw Failure(engineMessage(query.lastError()));
    return query;
}

std::shared_ptr<QSqlQuery> Database::reusable(const QString &statement, const QStringList &boundNames) const
{
    const QString key = statement + QChar(0) + boundNames.join(QChar(0));
    if (const auto kept = m_reusable.constFind(key); kept != m_reusable.cend()) {
        if (!isConnected())
            throw Failure(QObject::tr("Нет соединения с базой данных."));
        return kept.value();
    }
    auto query = std::make_shared<QSqlQuery>(prepare(statement));
    // Enough for the record sets' statements of a few filters and sorts at once.
    if (m_reusable.size() >= 64)
        m_reusable.clear();
    m_reusable.insert(key, query);
    return query;
}

void Database::exec(QSqlQuery &query)
{
    if (!query.exec())
        throw Failure(engineMessage(query.lastError()));
}

void Database::run(const QString &statement)
{
    QSqlQuery query = prepare(statement);
    exec(query);
}

void Database::beginWrite()
{
    run(QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

void Database::commit()
{
    run(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void Database::rollback()
{
    m_inTransaction = false;
    run(QStringLiteral("ROLLBACK"));
}

QString Database::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Database::pageClause(const QString &limitParameter, const QString &offsetParameter)
{
    return QStringLiteral(" LIMIT %1 OFFSET %2").arg(limitParameter, offsetParameter);
}

QString Database::sortKeyExpression(const QString &expression)
{
    return QString::fromLatin1(TextFunctions::sortKeyName) + QLatin1Char('(') + expression + QLatin1Char(')');
}

QString Database::containsCondition(const QString &text, const QString &part, Qt::CaseSensitivity sensitivity)
{
    if (sensitivity == Qt::CaseSensitive)
        return QStringLiteral("instr(%1, %2) > 0").arg(text, part);
    return QStringLiteral("%1(%2, %3) = 1").arg(QString::fromLatin1(TextFunctions::containsName), text, part);
}
