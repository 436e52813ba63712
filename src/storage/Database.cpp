#include "storage/Database.h"

#include "storage/Failure.h"
#include "storage/FailureCauses.h"
#include "storage/Schema.h"
#include "storage/SqliteHandle.h"
#include "storage/Statement.h"
#include "storage/TextFunctions.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The table files of a connection by table name, kept on its driver so that a query can name the
// files of its statement when it fails.
const char tableFilesProperty[] = "zarvoTableFiles";

// The engine's primary result codes the messages tell apart (sqlite.org/rescode.html).
enum EngineCode { Busy = 5, Locked = 6, ReadOnly = 8, Interrupt = 9, IoError = 10, Corrupt = 11, NotADatabase = 26 };

// The low byte of an extended result code is its primary code: 261 & 0xff gives 5, which is Busy.
// An error without a numeric code gives -1 and so matches none of the codes above.
int engineCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

QString quotedList(const QStringList &paths)
{
    QStringList quoted;
    for (const QString &path : paths)
        quoted << QStringLiteral("«%1»").arg(path);
    return quoted.join(QStringLiteral(", "));
}

// Each folder appears once, in the order first met, so several files in one folder do not repeat
// it in a message.
QStringList folderOf(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

QMap<QString, QString> tableFiles(const QSqlDriver *driver)
{
    QMap<QString, QString> files;
    if (!driver)
        return files;
    const QVariantMap stored = driver->property(tableFilesProperty).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        files.insert(it.key(), it.value().toString());
    return files;
}

// The files of the tables a statement names; every file of the connection for one that names
// none (BEGIN, COMMIT, a pragma).
QStringList filesOfStatement(const QMap<QString, QString> &files, const QString &statement)
{
    QStringList named;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Word boundaries keep a table name from matching inside a longer word: Temp is not found
        // in Template. Case is ignored because SQLite ignores it in table names.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(it.key())),
                                      QRegularExpression::CaseInsensitiveOption);
        if (word.match(statement).hasMatch())
            named << it.value();
    }
    return named.isEmpty() ? files.values() : named;
}

// Which of the files another connection holds a write lock on, asked without waiting. Only
// meaningful while this connection holds no lock itself: after a failed BEGIN.
QStringList heldByOthers(const QStringList &paths)
{
    QStringList held;
    for (const QString &path : paths) {
        // Opening a missing file would create it, so it is passed over.
        if (!QFileInfo(path).isFile())
            continue;
        // The unique name matters because addDatabase replaces an existing connection of the same
        // name.
        const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The handle and the query live in this inner block so that both are gone before
            // removeDatabase, which requires that nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open()) {
                QSqlQuery query(db);
                // BEGIN IMMEDIATE asks for the write lock at once. If it succeeds, nobody else
                // held the lock and it is given back immediately; only a Busy answer marks the
                // file as held, other errors do not.
                if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    query.exec(QStringLiteral("ROLLBACK"));
                else if (engineCode(query.lastError()) == Busy)
                    held << path;
                query.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    return held;
}

// The Russian message for an engine error on the given table files; systemError is the system's
// error number behind it, 0 when not known.
QString describeFailure(const QSqlError &error, const QStringList &paths, int systemError = 0)
{
    // The cause in the program's words where it has them, else in the engine's.
    const QString namedCause = FailureCauses::ofEngine(engineCode(error), systemError);
    const QString cause = namedCause.isEmpty() ? engineMessage(error) : namedCause;
    if (paths.isEmpty()) {
        if (engineCode(error) == Busy || engineCode(error) == Locked)
            return QObject::tr("База данных занята другой рабочей станцией.");
        return QObject::tr("Ошибка базы данных: %1").arg(cause);
    }
    const bool one = paths.size() == 1;
    switch (engineCode(error)) {
    case Busy:
    case Locked:
        return one ? QObject::tr("База данных занята другой рабочей станцией: таблица «%1».").arg(paths.first())
                   : QObject::tr("База данных занята другой рабочей станцией: таблицы %1.").arg(quotedList(paths));
    case ReadOnly: {
        QStringList readOnly;
        for (const QString &path : paths) {
            if (!QFileInfo(path).isWritable())
                readOnly << path;
        }
        if (readOnly.isEmpty()) {
            // The files may be written, but not their folder, where the engine keeps its journal.
            QStringList folders;
            for (const QString &folder : folderOf(paths)) {
                if (!QFileInfo(folder).isWritable())
                    folders << folder;
            }
            if (!folders.isEmpty())
                return folders.size() == 1 ? QObject::tr("Папка «%1» открыта только для чтения.").arg(folders.first())
                                           : QObject::tr("Папки %1 открыты только для чтения.").arg(quotedList(folders));
            readOnly = paths;
        }
        return readOnly.size() == 1 ? QObject::tr("Файл «%1» открыт только для чтения.").arg(readOnly.first())
                                    : QObject::tr("Файлы %1 открыты только для чтения.").arg(quotedList(readOnly));
    }
    case Corrupt:
    case NotADatabase:
        return one ? QObject::tr("Файл «%1» повреждён или не является файлом базы данных.").arg(paths.first())
                   : QObject::tr("Один из файлов %1 повреждён или не является файлом базы данных.").arg(quotedList(paths));
    case IoError:
        return one ? QObject::tr("Не удалось прочитать или записать файл «%1»: %2").arg(paths.first(), cause)
                   : QObject::tr("Не удалось прочитать или записать один из файлов %1: %2").arg(quotedList(paths), cause);
    default: break;
    }
    return one ? QObject::tr("Ошибка при работе с таблицей «%1»: %2").arg(paths.first(), cause)
               : QObject::tr("Ошибка при работе с таблицами %1: %2").arg(quotedList(paths), cause);
}

// The server a connection reaches, as messages name it, kept on its driver as the files are.
const char serverNameProperty[] = "zarvoServerName";
// Set on the driver of a server connection a statement found broken: the next one connects again.
const char connectionLostProperty[] = "zarvoConnectionLost";

// The server connection's own handle, or none for a connection of another driver.
PGconn *serverHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    // The handle holds libpq's PGconn pointer, its type named after libpq's struct (pg_conn).
    const QVariant handle = driver->handle();
    if (driver->dbmsType() != QSqlDriver::PostgreSQL || !handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

bool serverConnectionBroken(const QSqlDriver *driver)
{
    PGconn *const handle = serverHandle(driver);
    return handle && PQstatus(handle) == CONNECTION_BAD;
}

// The first line of the server's or the driver's words: libpq adds hints on further lines.
QString serverWords(const QSqlError &error)
{
    const QString text = engineMessage(error);
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return first.isEmpty() ? text : first;
}

// The Russian message for an error a server reported (its SQLSTATE class tells the kind), or for
// a connection that broke.
Failure serverFailure(const QString &server, const QSqlError &error, bool broken)
{
    const QString state = error.nativeErrorCode();
    const QString words = serverWords(error);
    if (broken || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return Failure(withCause(QObject::tr("Нет связи с сервером базы данных «%1». Следующее действие подключится "
                                             "к нему снова.")
                                     .arg(server),
                                 words),
                       Failure::Kind::ConnectionLost);
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return Failure(QObject::tr("Другая рабочая станция в это же время изменила те же записи на сервере базы "
                                   "данных «%1».")
                           .arg(server),
                       Failure::Kind::Conflict);
    // A cancelled statement (57014): the program cancels only reads a newer one has superseded.
    if (state == QLatin1String("57014"))
        return Failure(QObject::tr("База данных занята другой рабочей станцией: сервер «%1».").arg(server),
                       Failure::Kind::Interrupted);
    if (state == QLatin1String("55P03"))
        return Failure(QObject::tr("База данных занята другой рабочей станцией: сервер «%1».").arg(server));
    if (state == QLatin1String("42P01"))
        return Failure(withCause(QObject::tr("На сервере базы данных «%1» нет таблиц программы.").arg(server), words));
    if (state == QLatin1String("42501"))
        return Failure(withCause(QObject::tr("Недостаточно прав на сервере базы данных «%1».").arg(server), words));
    if (state.startsWith(QLatin1String("53")))
        return Failure(withCause(QObject::tr("Серверу базы данных «%1» не хватает места или памяти.").arg(server), words));
    return Failure(QObject::tr("Ошибка сервера базы данных «%1»: %2").arg(server, words));
}

// The failure of a statement of a connection, naming the files of the tables it uses.
Failure statementFailure(const QSqlDriver *driver, const QSqlError &error, const QString &statement)
{
    if (driver && driver->property(serverNameProperty).isValid()) {
        // An error the server did not send (no SQLSTATE) is the connection's own: it broke.
        const bool broken = serverConnectionBroken(driver) || error.nativeErrorCode().isEmpty();
        Failure failure = serverFailure(driver->property(serverNameProperty).toString(), error, broken);
        if (failure.kind() == Failure::Kind::ConnectionLost)
            const_cast<QSqlDriver *>(driver)->setProperty(connectionLostProperty, true);
        return failure;
    }
    const QMap<QString, QString> files = tableFiles(driver);
    QStringList paths = filesOfStatement(files, statement);
    if ((engineCode(error) == Busy || engineCode(error) == Locked)
        && statement.trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) {
        // A transaction that could not start names no table: ask which file is held.
        if (const QStringList held = heldByOthers(paths); !held.isEmpty())
            paths = held;
    }
    return Failure(describeFailure(error, paths, FailureCauses::systemErrorOf(driver)),
                   engineCode(error) == Interrupt ? Failure::Kind::Interrupted : Failure::Kind::Plain);
}

// Serves the steps of opening and checking, when the file is known from the call and may not yet
// be recorded on the driver.
Failure tableFailure(const QString &path, const QSqlError &error)
{
    return Failure(describeFailure(error, {path}));
}

// The columns of every table, by table name, as the schema built into the program makes them:
// the engine itself reads the definitions, in a database in memory, never in a file.
QMap<QString, QStringList> requiredColumns()
{
    const std::vector<Schema::TableFile> files = Schema::parse(Schema::builtIn());
    QMap<QString, QStringList> columns;
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        bool ok = db.open();
        QSqlQuery query(db);
        for (const Schema::TableFile &file : files) {
            // Once a statement has failed, the short-circuit skips the execution of all later
            // ones, and ok stays false to the end.
            for (const QString &statement : file.statements)
                ok = ok && query.exec(statement);
        }
        ok = ok
             && query.exec(QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                                          "WHERE m.type='table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name, p.cid"));
        while (ok && query.next())
            columns[query.value(0).toString()] << query.value(1).toString();
        // next() returns false both at the end of the rows and on an error, so the error has to be
        // asked for separately.
        ok = ok && !query.lastError().isValid();
        query.finish();
        db.close();
        // A partly read schema is discarded; otherwise the missing entries would pass as tables
        // with fewer required columns.
        if (!ok)
            columns.clear();
    }
    QSqlDatabase::removeDatabase(name);
    if (columns.isEmpty())
        throw Failure(QObject::tr("Описание таблиц в программе не читается."));
    return columns;
}

} // namespace

Database::Database(QString connectionName, std::chrono::milliseconds busyTimeout)
    : m_connectionName(std::move(connectionName)), m_busyTimeout(busyTimeout)
{
}

Database::~Database()
{
    disconnect();
}

QSqlDatabase Database::connection() const
{
    // The false argument keeps Qt from opening a closed connection as a side effect of looking it
    // up.
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::isConnected() const
{
    return QSqlDatabase::contains(m_connectionName) && connection().isOpen();
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout)
{
    m_busyTimeout = timeout;
    if (m_workingTable)
        m_workingTable->setBusyTimeout(timeout);
    if (!isConnected())
        return;
    if (!m_server) {
        run(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeout.count()));
        return;
    }
    // A lock another workstation holds is waited for as long as in the folder mode. A setting is
    // no statement the server prepares: it is sent as it is.
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout.count())))
        throw statementFailure(query.driver(), query.lastError(), query.lastQuery());
}

namespace {

// A sort too large for memory (a whole list printed or exported in an order of its own) sorts its
// parts on a second thread as well: about 40 % faster at a million rows. The first page of a list
// is no such sort (the engine keeps only its rows), and a sort kept in memory instead of
// temporary files would hold as much memory as the rows sorted, so the rest is left as it is.
void tuneSorts(const QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("PRAGMA threads = 2")))
        throw Failure(QObject::tr("Не удалось настроить соединение с базой данных: %1").arg(query.lastError().text()));
}

} // namespace

void Database::open(const QString &path, const QString &extraOptions)
{
    disconnect();
    // SQLite would make an empty file for a missing one; the program never creates a table.
    if (!QFileInfo(path).isFile())
        throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(path);
        // Another workstation holding a lock is waited for rather than reported at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout.count()) + extraOptions);
        if (!db.open()) {
            const Failure failure = tableFailure(path, db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw failure;
        }
    }
    m_folder = QFileInfo(path).absolutePath();
    try {
        TextFunctions::registerOn(connection());
        tuneSorts(connection());
    } catch (...) {
        disconnect();
        throw;
    }
}

// The file is recorded only after both checks have passed. The property returns a copy of the map,
// so the extended map has to be written back.
void Database::checkFile(const QString &path, const QString &schema, const QString &table, const QStringList &columns)
{
    checkTable(path, schema, table);
    checkColumns(path, schema, table, columns);
    QVariantMap files = connection().driver()->property(tableFilesProperty).toMap();
    files.insert(table, path);
    connection().driver()->setProperty(tableFilesProperty, files);
}

void Database::connectToStockCopy(const QString &path)
{
    open(path, QStringLiteral(";QSQLITE_OPEN_READONLY"));
    try {
        const QString table = QStringLiteral("ZarvoBase");
        checkFile(path, QStringLiteral("main"), table, requiredColumns().value(table));
    } catch (...) {
        disconnect();
        throw;
    }
    m_connectAgain = [path](Database &database) { database.connectToStockCopy(path); };
}

void Database::connect(const Places &places)
{
    const QString stockPath = places.inDatabaseFolder(QStringLiteral("ZarvoBase.DB"));
    open(stockPath, QString());
    m_folder = places.databaseFolder();
    try {
        const QMap<QString, QStringList> columns = requiredColumns();
        const auto check = [this, &columns](const QString &path, const QString &schema, const QString &table) {
            checkFile(path, schema, table, columns.value(table));
        };
        check(stockPath, QStringLiteral("main"), QStringLiteral("ZarvoBase"));
        const std::pair<QString, QString> attached[] = {
            {QStringLiteral("invoice_headers"), QStringLiteral("Invoice1")},
            {QStringLiteral("invoice_lines"), QStringLiteral("Invoice2")},
            {QStringLiteral("working"), QStringLiteral("Temp")},
        };
        for (const auto &[schema, table] : attached) {
            const QString path = table == QLatin1String("Temp") ? places.workingTablePath()
                                                                : places.inDatabaseFolder(table + QStringLiteral(".DB"));
            attach(path, schema);
            check(path, schema, table);
        }
    } catch (...) {
        disconnect();
        throw;
    }
    m_connectAgain = [places](Database &database) { database.connect(places); };
}

namespace {

// The tables of the program on a server, beside the three of the folder: the posted ids and the
// day of the stock table's last change.
const QStringList serverOnlyTables{QStringLiteral("ZarvoPostings"), QStringLiteral("ZarvoStockChanged")};

// Options of ours that libpq leaves to its defaults when the connection string does not say:
// a server that does not answer ends the wait, and a connection whose peer vanished is noticed.
QString withOurDefaults(const QString &options)
{
    QString all = options;
    const auto add = [&all](const char *keyword, const char *value) {
        if (!QRegularExpression(QStringLiteral("(^|\\s)%1=").arg(QString::fromLatin1(keyword))).match(all).hasMatch())
            all += QStringLiteral(" %1='%2'").arg(QString::fromLatin1(keyword), QString::fromLatin1(value));
    };
    add("connect_timeout", "10");
    add("keepalives_idle", "30");
    add("keepalives_interval", "10");
    add("keepalives_count", "3");
    add("application_name", "Zarvo");
    return all.trimmed();
}

// The Russian message of a server that could not be reached, in its own words below.
Failure unreachable(const QString &serverName, const QSqlError &error)
{
    return Failure(
        withCause(QObject::tr("Не удалось подключиться к серверу базы данных «%1».").arg(serverName), serverWords(error)),
        Failure::Kind::ConnectionLost);
}

// The server an open connection reached, by host and port as libpq tells them (a service entry
// names them only in its file); the name the string gives where libpq cannot tell.
QString reachedServerName(const QSqlDatabase &db, const ServerConnection &server)
{
    PGconn *const handle = serverHandle(db.driver());
    const char *host = handle ? PQhost(handle) : nullptr;
    const char *port = handle ? PQport(handle) : nullptr;
    if (!host || !*host || !port || !*port || QByteArray(host).startsWith('/'))
        return server.serverName();
    return QString::fromUtf8(host) + QLatin1Char(':') + QString::fromUtf8(port);
}

// The driver may set its session to UTC; the server's day (CURRENT_DATE, which names the daily
// copy) is the day of the server's own time zone.
void keepServersTimeZone(const QSqlDatabase &db)
{
    QSqlQuery(db).exec(QStringLiteral("RESET TIME ZONE"));
}

// Opens a connection of the name to the server; a QSqlError when it cannot.
std::optional<QSqlError> openServerConnection(const QString &name, const ServerConnection &server)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid())
        return QSqlError(QObject::tr("в системе нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)"));
    db.setConnectOptions(withOurDefaults(server.options()));
    if (!db.open())
        return db.lastError();
    keepServersTimeZone(db);
    return std::nullopt;
}

// The names of the program's tables the server lacks, and the columns a table lacks.
QStringList missingServerTables(const QSqlDatabase &db, const QString &server, const QMap<QString, QStringList> &columns,
                                QString *missingColumns)
{
    QStringList missing;
    QStringList tables = columns.keys();
    tables.removeAll(QStringLiteral("Temp"));
    tables += serverOnlyTables;
    for (const QString &table : tables) {
        QSqlQuery query(db);
        // A table is looked at through a selection of no row: plain SQL that every engine of the
        // server's kind answers.
        if (!query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table))) {
            if (query.lastError().nativeErrorCode() != QLatin1String("42P01"))
                throw serverFailure(server, query.lastError(), serverConnectionBroken(db.driver()));
            missing << table;
            continue;
        }
        const QSqlRecord record = query.record();
        for (const QString &column : columns.value(table)) {
            if (record.indexOf(column) < 0 && missingColumns)
                *missingColumns += QStringLiteral("%1.%2 ").arg(table, column);
        }
    }
    return missing;
}

// The collation that orders and folds Russian texts on the server: an ICU one where the server has
// it, else none (the server's own rules).
QString russianCollation(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT collname FROM pg_collation WHERE collname IN ('ru-x-icu', 'ru-RU-x-icu') "
                                   "ORDER BY collname DESC")))
        return QString();
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

void Database::openServer(const ServerConnection &server, bool checkTables)
{
    disconnect();
    if (const std::optional<QSqlError> error = openServerConnection(m_connectionName, server)) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw unreachable(server.serverName(), *error);
    }
    try {
        QSqlDatabase db = connection();
        const QString name = reachedServerName(db, server);
        db.driver()->setProperty(serverNameProperty, name);
        QString missingColumns;
        const QStringList missing =
            checkTables ? missingServerTables(db, name, requiredColumns(), &missingColumns) : QStringList();
        if (!missing.isEmpty())
            throw Failure(QObject::tr("На сервере базы данных «%1» нет таблиц %2. Их создаёт команда "
                                      "«zarvo --server-setup».")
                              .arg(name, missing.join(QStringLiteral(", "))));
        if (!missingColumns.isEmpty())
            throw Failure(
                QObject::tr("В таблицах сервера базы данных «%1» нет столбцов %2.").arg(name, missingColumns.trimmed()));
        m_serverName = name;
        m_dialect = SqlDialect(SqlDialect::Engine::Server, russianCollation(db));
        m_server = server;
        setBusyTimeout(m_busyTimeout);
    } catch (...) {
        disconnect();
        throw;
    }
}

void Database::connectToServer(const ServerConnection &server, const QString &workingTablePath)
{
    openServer(server);
    try {
        auto working = std::make_unique<Database>(m_connectionName + QStringLiteral("-working"), m_busyTimeout);
        working->connectToWorkingTable(workingTablePath);
        m_workingTable = std::move(working);
    } catch (...) {
        disconnect();
        throw;
    }
    m_connectAgain = [server, workingTablePath](Database &database) { database.connectToServer(server, workingTablePath); };
}

void Database::connectToServerToSetUp(const ServerConnection &server)
{
    openServer(server, false);
    m_connectAgain = [server](Database &database) { database.connectToServerToSetUp(server); };
}

void Database::connectToWorkingTable(const QString &path)
{
    open(path, QString());
    try {
        const QString table = QStringLiteral("Temp");
        checkFile(path, QStringLiteral("main"), table, requiredColumns().value(table));
    } catch (...) {
        disconnect();
        throw;
    }
    m_connectAgain = [path](Database &database) { database.connectToWorkingTable(path); };
}

Database::ConnectWay Database::connectWay() const
{
    if (!m_connectAgain)
        return {};
    return [way = m_connectAgain, timeout = m_busyTimeout](Database &database) {
        database.setBusyTimeout(timeout);
        way(database);
    };
}

std::function<void()> Database::interrupter() const
{
    if (!isConnected())
        return [] {};
    const QSqlDriver *driver = connection().driver();
    if (sqlite3 *const handle = sqliteHandleOf(driver))
        return [handle] { sqlite3_interrupt(handle); };
    if (PGconn *const handle = serverHandle(driver)) {
        // The cancel request is an object of its own, safe to send from another thread.
        std::shared_ptr<PGcancel> cancel(PQgetCancel(handle), [](PGcancel *request) {
            if (request)
                PQfreeCancel(request);
        });
        return [cancel] {
            if (!cancel)
                return;
            char error[256];
            PQcancel(cancel.get(), error, int(sizeof error));
        };
    }
    return [] {};
}

Database::ServerCheck Database::checkServer(const ServerConnection &server)
{
    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ServerCheck check;
    {
        if (const std::optional<QSqlError> error = openServerConnection(name, server)) {
            check = {ServerCheck::Result::Unreachable, unreachable(server.serverName(), *error).message()};
        } else {
            try {
                const QString reached = reachedServerName(QSqlDatabase::database(name, false), server);
                QString missingColumns;
                const QStringList missing =
                    missingServerTables(QSqlDatabase::database(name, false), reached, requiredColumns(), &missingColumns);
                if (!missing.isEmpty())
                    check = {ServerCheck::Result::NoTables,
                             QObject::tr("Сервер базы данных «%1» отвечает, но на нём нет таблиц %2. Их создаёт "
                                         "команда «zarvo --server-setup».")
                                 .arg(reached, missing.join(QStringLiteral(", ")))};
                else if (!missingColumns.isEmpty())
                    check = {ServerCheck::Result::NoTables,
                             QObject::tr("Сервер базы данных «%1» отвечает, но в его таблицах нет столбцов %2.")
                                 .arg(reached, missingColumns.trimmed())};
                else
                    check = {ServerCheck::Result::Ready, QObject::tr("Сервер базы данных «%1» готов к работе.").arg(reached)};
            } catch (const Failure &failure) {
                check = {ServerCheck::Result::Unreachable, failure.message()};
            }
        }
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return check;
}

void Database::markConnectionLost() const
{
    if (m_server && QSqlDatabase::contains(m_connectionName) && connection().driver())
        connection().driver()->setProperty(connectionLostProperty, true);
}

bool Database::connectionLost() const
{
    if (!m_server || !QSqlDatabase::contains(m_connectionName))
        return false;
    // A connection that could not be made again at the last try is closed: it is tried again.
    const QSqlDatabase db = connection();
    const QSqlDriver *driver = db.driver();
    return serverConnectionBroken(driver) || (driver && driver->property(connectionLostProperty).toBool()) || !db.isOpen();
}

void Database::reconnectIfLost() const
{
    if (!connectionLost() || m_inTransaction)
        return;
    m_reusable.clear();
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        throw unreachable(m_serverName, db.lastError());
    db.driver()->setProperty(serverNameProperty, m_serverName);
    db.driver()->setProperty(connectionLostProperty, false);
    keepServersTimeZone(db);
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout.count()));
}

void Database::attach(const QString &path, const QString &schema)
{
    // ATTACH, too, would create a missing file, so its presence is checked first.
    if (!QFileInfo(path).isFile())
        throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(path));
    QSqlQuery query(connection());
    // The schema name is ours; the file name is bound, never spliced into the statement.
    if (!query.prepare(QStringLiteral("ATTACH DATABASE :file AS ") + schema))
        throw tableFailure(path, query.lastError());
    query.bindValue(QStringLiteral(":file"), path);
    if (!query.exec())
        throw tableFailure(path, query.lastError());
}

void Database::checkTable(const QString &path, const QString &schema, const QString &table)
{
    QSqlQuery query(connection());
    // Only a rollback journal lets one transaction commit atomically over several attached files.
    if (!query.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema)))
        throw tableFailure(path, query.lastError());
    query.finish();
    if (!query.prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=:table").arg(schema)))
        throw tableFailure(path, query.lastError());
    query.bindValue(QStringLiteral(":table"), table);
    if (!query.exec())
        throw tableFailure(path, query.lastError());
    // A false next() can mean no such table or a read error; the error is tested first so that a
    // damaged file is not reported as lacking the table.
    const bool found = query.next();
    if (query.lastError().isValid())
        throw tableFailure(path, query.lastError());
    if (!found)
        throw Failure(QObject::tr("Файл «%1» не содержит таблицы %2.").arg(path, table));
}

// Compares names in upper case, since SQLite ignores case in column names: a required Kol is
// satisfied by KOL. Additional columns in the file are accepted, and all missing ones are
// collected into one message.
void Database::checkColumns(const QString &path, const QString &schema, const QString &table, const QStringList &required)
{
    QSqlQuery query(connection());
    if (!query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(:table, :schema)")))
        throw tableFailure(path, query.lastError());
    query.bindValue(QStringLiteral(":table"), table);
    query.bindValue(QStringLiteral(":schema"), schema);
    if (!query.exec())
        throw tableFailure(path, query.lastError());
    QStringList present;
    while (query.next())
        present << query.value(0).toString().toUpper();
    if (query.lastError().isValid())
        throw tableFailure(path, query.lastError());
    QStringList missing;
    for (const QString &column : required) {
        if (!present.contains(column.toUpper()))
            missing << column;
    }
    if (missing.size() == 1)
        throw Failure(QObject::tr("В таблице %1 файла «%2» нет столбца %3.").arg(table, path, missing.first()));
    if (!missing.isEmpty())
        throw Failure(
            QObject::tr("В таблице %1 файла «%2» нет столбцов %3.").arg(table, path, missing.join(QStringLiteral(", "))));
}

void Database::disconnect()
{
    m_connectAgain = nullptr;
    m_reusable.clear();
    m_workingTable.reset();
    m_server.reset();
    m_serverName.clear();
    m_dialect = SqlDialect();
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
    reconnectIfLost();
    if (!isConnected())
        throw Failure(QObject::tr("Нет соединения с базой данных."));
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw statementFailure(query.driver(), query.lastError(), statement);
    return query;
}

std::shared_ptr<QSqlQuery> Database::reusable(const QString &statement, const QStringList &boundNames) const
{
    const QString key = statement + QChar(0) + boundNames.join(QChar(0));
    // A connection made again has none of the kept queries.
    reconnectIfLost();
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
        throw statementFailure(query.driver(), query.lastError(), query.lastQuery());
}

// To be called after a loop over next(), which ends in the same way at the last row and on a read
// error.
void Database::checkRowsRead(const QSqlQuery &query)
{
    if (query.lastError().isValid())
        throw statementFailure(query.driver(), query.lastError(), query.lastQuery());
}

void Database::runUnprepared(const QString &statement)
{
    if (!isConnected())
        throw Failure(QObject::tr("Нет соединения с базой данных."));
    reconnectIfLost();
    QSqlQuery query(connection());
    if (!query.exec(statement))
        throw statementFailure(query.driver(), query.lastError(), statement);
}

void Database::run(const QString &statement)
{
    QSqlQuery query = prepare(statement);
    exec(query);
}

void Database::beginWrite()
{
    if (!m_server) {
        run(QStringLiteral("BEGIN IMMEDIATE"));
        m_inTransaction = true;
        return;
    }
    reconnectIfLost();
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw statementFailure(db.driver(), db.lastError(), QStringLiteral("BEGIN"));
    m_inTransaction = true;
    // Read committed, whatever the server's default: a serializable one would fail every posting
    // that waited for another workstation's lock, to be tried again from the start.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")))
        throw statementFailure(db.driver(), query.lastError(), query.lastQuery());
}

void Database::commit()
{
    if (!m_server) {
        run(QStringLiteral("COMMIT"));
        m_inTransaction = false;
        return;
    }
    QSqlDatabase db = connection();
    const bool committed = db.commit();
    m_inTransaction = false;
    if (!committed)
        throw statementFailure(db.driver(), db.lastError(), QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    m_inTransaction = false;
    if (!m_server) {
        run(QStringLiteral("ROLLBACK"));
        return;
    }
    QSqlDatabase db = connection();
    // A broken connection has nothing to roll back: the server did when it lost the connection.
    if (!db.rollback()) {
        if (connectionLost())
            return;
        throw statementFailure(db.driver(), db.lastError(), QStringLiteral("ROLLBACK"));
    }
    // Statements given up while the failed transaction was still open could not be freed on the
    // server then: they are freed now, with the kept ones, which are prepared again when needed.
    m_reusable.clear();
    QSqlQuery(db).exec(QStringLiteral("DEALLOCATE ALL"));
}

void Database::write(const std::function<void()> &work)
{
    constexpr int attempts = 6;
    for (int attempt = 1;; ++attempt) {
        try {
            WriteTransaction transaction(*this);
            work();
            transaction.commit();
            return;
        } catch (const Failure &failure) {
            if (failure.kind() != Failure::Kind::Conflict || attempt == attempts)
                throw;
        }
        // Two workstations that met are kept from meeting again at once.
        QThread::msleep(5 * attempt + QRandomGenerator::global()->bounded(10 * attempt));
    }
}

void Database::stockTableChanged()
{
    if (!m_server)
        return;
    // Written only on the first change of a day, so that the postings of a day do not queue on it.
    Statement(*this, QStringLiteral("UPDATE ZarvoStockChanged SET Changed = CURRENT_DATE WHERE Changed <> CURRENT_DATE")).run();
}
