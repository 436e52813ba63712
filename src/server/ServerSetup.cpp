#include "server/ServerSetup.h"

#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Schema.h"
#include "storage/SqlDialect.h"
#include "storage/Statement.h"
#include "storage/Values.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// One of the three tables of a folder, in the file named after it; schema: the name it is read
// under on the folder's connection.
struct FolderTable {
    QString name;
    QString schema;
    QString fileName() const { return name + QStringLiteral(".DB"); }
    QString qualified() const { return schema + QLatin1Char('.') + name; }
};

// In the order they are copied: the invoice lines after the headers they belong to.
std::vector<FolderTable> folderTables()
{
    return {{QStringLiteral("ZarvoBase"), QStringLiteral("main")},
            {QStringLiteral("Invoice1"), QStringLiteral("headers")},
            {QStringLiteral("Invoice2"), QStringLiteral("lines")}};
}

// A column of a table as the server made it: the copy and its checks follow the server's own
// description, so the tables are described once, in the server's schema.
struct ServerColumn {
    enum class Kind { Text, Number, WholeNumber };
    QString name; // as the program spells it ("Kol")
    Kind kind = Kind::Text;
    int maxLength = 0;       // of a text; 0 for none
    qint64 largestWhole = 0; // of a whole number
};

struct ServerTable {
    QString name;
    std::vector<ServerColumn> columns; // the key first
    const ServerColumn &key() const { return columns.front(); }
};

// The table's columns as the server describes them, its identity key first.
ServerTable describe(const Database &database, const QString &table)
{
    Statement statement(database, QStringLiteral("SELECT column_name, data_type, character_maximum_length, is_identity "
                                                 "FROM information_schema.columns "
                                                 "WHERE table_schema = current_schema() AND table_name = :table "
                                                 "ORDER BY ordinal_position"));
    statement.bind(QStringLiteral("table"), table.toLower());
    ServerTable described{table, {}};
    for (bool row = statement.run(); row; row = statement.next()) {
        ServerColumn column;
        column.name = SqlDialect::canonicalField(statement.value(0).toString());
        const QString type = statement.value(1).toString();
        if (type == QLatin1String("integer")) {
            column.kind = ServerColumn::Kind::WholeNumber;
            column.largestWhole = std::numeric_limits<qint32>::max();
        } else if (type == QLatin1String("bigint")) {
            column.kind = ServerColumn::Kind::WholeNumber;
            column.largestWhole = std::numeric_limits<qint64>::max();
        } else if (type == QLatin1String("double precision") || type == QLatin1String("real")) {
            column.kind = ServerColumn::Kind::Number;
        } else if (type == QLatin1String("character varying") || type == QLatin1String("text")) {
            column.kind = ServerColumn::Kind::Text;
            column.maxLength = statement.value(2).isNull() ? 0 : statement.value(2).toInt();
        } else {
            throw Failure(QObject::tr("Столбец %1 таблицы %2 на сервере имеет тип %3, которого команда не переносит.")
                              .arg(column.name, table, type));
        }
        if (statement.value(3).toString() == QLatin1String("YES"))
            described.columns.insert(described.columns.begin(), column);
        else
            described.columns.push_back(column);
    }
    if (described.columns.empty())
        throw Failure(QObject::tr("Таблица %1 не найдена на сервере после её создания.").arg(table));
    return described;
}

QString quotedBeginning(const QString &text)
{
    constexpr int shown = 40;
    return QStringLiteral("«%1»").arg(text.size() > shown ? text.left(shown) + QStringLiteral("…") : text);
}

// A value of the folder as the server's column takes it. An empty text in a number column is no
// value; a value the column cannot take is refused, naming its table, record and column.
QVariant serverValue(const QVariant &value, const ServerColumn &column, const QString &table, const QString &keyField,
                     const QVariant &key)
{
    const auto refuse = [&](const QString &what) {
        return Failure(QObject::tr("Таблица %1, запись с ключом %2 = %3, столбец %4: %5.")
                           .arg(table, keyField, key.toString(), column.name, what));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isNumber =
        value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    switch (column.kind) {
    case ServerColumn::Kind::Text: {
        if (value.isNull())
            return QVariant(QMetaType::fromType<QString>());
        if (!isText && !isNumber)
            throw refuse(QObject::tr("двоичные данные вместо текста"));
        const QString text = value.toString();
        if (column.maxLength > 0 && text.size() > column.maxLength)
            throw refuse(QObject::tr("текст %1 длиннее %2 знаков").arg(quotedBeginning(text)).arg(column.maxLength));
        if (text.contains(QChar(0)))
            throw refuse(QObject::tr("текст %1 содержит знак с кодом 0").arg(quotedBeginning(text)));
        return text;
    }
    case ServerColumn::Kind::Number: {
        if (value.isNull() || (isText && value.toString().trimmed().isEmpty()))
            return QVariant(QMetaType::fromType<double>());
        bool ok = isNumber;
        const double number = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble();
        if (!ok)
            throw refuse(isText ? QObject::tr("%1 — не число").arg(quotedBeginning(value.toString()))
                                : QObject::tr("двоичные данные вместо числа"));
        return number;
    }
    case ServerColumn::Kind::WholeNumber: {
        if (value.isNull() || (isText && value.toString().trimmed().isEmpty()))
            return QVariant(QMetaType::fromType<qint64>());
        const auto tooLarge = [&] { return refuse(QObject::tr("число %1 больше, чем берёт сервер").arg(value.toString())); };
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            const qint64 whole = value.toLongLong();
            if (whole > column.largestWhole || whole < -column.largestWhole - 1)
                throw tooLarge();
            return whole;
        }
        bool ok = isNumber;
        const double number = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble();
        if (!ok)
            throw refuse(isText ? QObject::tr("%1 — не число").arg(quotedBeginning(value.toString()))
                                : QObject::tr("двоичные данные вместо числа"));
        if (!(std::trunc(number) == number))
            throw refuse(QObject::tr("%1 — не целое число").arg(quotedBeginning(value.toString())));
        // Compared as a double before it is made a whole number, which a larger one would not fit.
        if (!(std::abs(number) < 9e18) || std::abs(number) > static_cast<double>(column.largestWhole))
            throw tooLarge();
        return static_cast<qint64>(number);
    }
    }
    return {};
}

// The table files of a folder, opened read-only on one connection of their own and read inside
// one read transaction, so that the records copied and the totals they are checked against are of
// one moment, even while a workstation posts in the folder. Nothing is written into the folder.
class FolderTables {
public:
    explicit FolderTables(const QString &folder)
        : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())),
          m_name(QStringLiteral("server-setup-folder-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const std::vector<FolderTable> tables = folderTables();
        for (const FolderTable &table : tables) {
            if (!QFileInfo(path(table)).isFile())
                throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(path(table)));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(path(tables.front()));
            // Another workstation's posting is waited for as the program waits for it. The files
            // attached are opened read-only as the first one is.
            db.setConnectOptions(
                QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(Database::defaultBusyTimeout.count()));
            if (!db.open())
                throw readFailure(tables.front(), db.lastError());
        }
        for (const FolderTable &table : tables) {
            if (table.schema != QLatin1String("main"))
                run(table, QStringLiteral("ATTACH DATABASE ? AS ") + table.schema, {path(table)});
        }
        run(tables.front(), QStringLiteral("BEGIN"));
        m_inTransaction = true;
        // The first read of each file takes its read lock, held to the end.
        for (const FolderTable &table : tables) {
            if (!scalar(
                     table,
                     QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(table.schema),
                     {table.name})
                     .toBool())
                throw Failure(QObject::tr("Файл «%1» не содержит таблицы %2.").arg(path(table), table.name));
        }
    }
    ~FolderTables()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (m_inTransaction)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FolderTables(const FolderTables &) = delete;
    FolderTables &operator=(const FolderTables &) = delete;

    const QString &folder() const { return m_folder; }
    QString path(const FolderTable &table) const { return QDir(m_folder).filePath(table.fileName()); }

    // Every column of the server's table is in the file's table.
    void checkColumns(const FolderTable &table, const ServerTable &described)
    {
        QSqlQuery query = run(table, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table.name, table.schema});
        QStringList present;
        while (query.next())
            present << query.value(0).toString().toUpper();
        checkRead(table, query);
        QStringList missing;
        for (const ServerColumn &column : described.columns) {
            if (!present.contains(column.name.toUpper()))
                missing << column.name;
        }
        if (missing.size() == 1)
            throw Failure(QObject::tr("В таблице %1 файла «%2» нет столбца %3.").arg(table.name, path(table), missing.first()));
        if (!missing.isEmpty())
            throw Failure(QObject::tr("В таблице %1 файла «%2» нет столбцов %3.")
                              .arg(table.name, path(table), missing.join(QStringLiteral(", "))));
    }

    // The records of a table with the server's columns, by their keys.
    QSqlQuery records(const FolderTable &table, const ServerTable &described)
    {
        QStringList names;
        for (const ServerColumn &column : described.columns)
            names << column.name;
        return run(table, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(names.join(QStringLiteral(", ")), table.qualified(), described.key().name));
    }

    qint64 count(const FolderTable &table)
    {
        return scalar(table, QStringLiteral("SELECT COUNT(*) FROM ") + table.qualified()).toLongLong();
    }

    // The sum of the stock's amounts, as the stock list's footer sums it.
    double stockTotal()
    {
        const FolderTable stock = folderTables().front();
        return scalar(stock, QStringLiteral("SELECT SUM(%1) FROM %2").arg(Values::summaExpression(), stock.qualified()))
            .toDouble();
    }

    // Invoice lines whose invoice the folder does not hold (the earlier program left such lines).
    qint64 linesWithoutInvoice()
    {
        const std::vector<FolderTable> tables = folderTables();
        return scalar(tables[2], linesWithoutInvoiceStatement(tables[2].qualified(), tables[1].qualified())).toLongLong();
    }

    // The largest key the table ever handed out: a key deleted since is never handed out again.
    qint64 largestKeyGiven(const FolderTable &table, const QString &keyField)
    {
        qint64 largest = scalar(table, QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyField, table.qualified())).toLongLong();
        const bool hasSequence =
            scalar(table,
                   QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'").arg(table.schema))
                .toBool();
        if (hasSequence)
            largest = std::max(
                largest,
                scalar(table, QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(table.schema), {table.name})
                    .toLongLong());
        return largest;
    }

    void checkRead(const FolderTable &table, const QSqlQuery &query) const
    {
        if (query.lastError().isValid())
            throw readFailure(table, query.lastError());
    }

    static QString linesWithoutInvoiceStatement(const QString &lines, const QString &headers)
    {
        return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Sootv IS NULL OR NOT EXISTS "
                              "(SELECT 1 FROM %2 WHERE %2.Code = %1.Sootv)")
            .arg(lines, headers);
    }

private:
    Failure readFailure(const FolderTable &table, const QSqlError &error) const
    {
        return Failure(withCause(QObject::tr("Не удалось прочитать таблицу %1 из файла «%2».").arg(table.name, path(table)),
                                 error.text().trimmed()));
    }

    QSqlQuery run(const FolderTable &table, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw readFailure(table, query.lastError());
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec())
            throw readFailure(table, query.lastError());
        return query;
    }

    QVariant scalar(const FolderTable &table, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query = run(table, sql, values);
        const QVariant value = query.next() ? query.value(0) : QVariant();
        checkRead(table, query);
        return value;
    }

    QString m_folder;
    QString m_name;
    bool m_inTransaction = false;
};

// The records of one table sent to the server many at a time: one INSERT of many rows of bound
// values, each key written as the folder had it.
class BatchInsert {
public:
    BatchInsert(Database &database, const ServerTable &table) : m_database(database), m_table(table) {}

    void add(const QVariantList &row)
    {
        m_pending << row;
        if (m_pending.size() == ServerSetup::rowsPerStatement * static_cast<int>(m_table.columns.size()))
            send();
    }
    void finish()
    {
        if (!m_pending.isEmpty())
            send();
    }

private:
    void send()
    {
        const int rows = m_pending.size() / static_cast<int>(m_table.columns.size());
        std::optional<QSqlQuery> &query = rows == ServerSetup::rowsPerStatement ? m_full : m_rest;
        if (!query)
            query.emplace(m_database.prepare(statement(rows)));
        for (int i = 0; i < m_pending.size(); ++i)
            query->bindValue(i, m_pending.at(i));
        Database::exec(*query);
        m_pending.clear();
    }
    QString statement(int rows) const
    {
        const SqlDialect &dialect = m_database.dialect();
        QStringList names;
        QStringList marks;
        for (const ServerColumn &column : m_table.columns) {
            names << dialect.quoteIdentifier(column.name);
            marks << QStringLiteral("?");
        }
        const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        QStringList values;
        for (int i = 0; i < rows; ++i)
            values << row;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(dialect.quoteIdentifier(m_table.name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }

    Database &m_database;
    const ServerTable &m_table;
    QVariantList m_pending;
    std::optional<QSqlQuery> m_full;
    std::optional<QSqlQuery> m_rest;
};

// The tables the server's schema makes, by the names of its CREATE TABLE statements.
QStringList tablesMadeBy(const QStringList &statements)
{
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString &statement : statements) {
        if (const QRegularExpressionMatch match = createTable.match(statement); match.hasMatch())
            tables << match.captured(1);
    }
    return tables;
}

// Which of the tables the database holds already (a view of the name counts too), where the
// statements would make them.
QStringList existingTables(const Database &database, const QStringList &tables)
{
    QStringList marks;
    for (int i = 0; i < tables.size(); ++i)
        marks << QStringLiteral(":t%1").arg(i);
    Statement statement(database, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                 "WHERE table_schema = current_schema() AND table_name IN (%1)")
                                      .arg(marks.join(QStringLiteral(", "))));
    for (int i = 0; i < tables.size(); ++i)
        statement.bind(QStringLiteral("t%1").arg(i), tables.at(i).toLower());
    QStringList existing;
    for (bool row = statement.run(); row; row = statement.next()) {
        for (const QString &table : tables) {
            if (table.compare(statement.value(0).toString(), Qt::CaseInsensitive) == 0)
                existing << table;
        }
    }
    std::sort(existing.begin(), existing.end(),
              [&tables](const QString &a, const QString &b) { return tables.indexOf(a) < tables.indexOf(b); });
    return existing;
}

QVariant serverScalar(const Database &database, const QString &sql)
{
    Statement statement(database, sql);
    return statement.run() ? statement.value(0) : QVariant();
}

// Equal up to the rounding of sums taken in another order: a millionth of the larger amount
// (of one unit for amounts below one).
bool sameTotal(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

QString verdict(bool passed)
{
    return passed ? QObject::tr("совпадает") : QObject::tr("НЕ СОВПАДАЕТ");
}

} // namespace

ServerSetup::ServerSetup(ServerConnection server, QString folder) : m_server(std::move(server)), m_folder(std::move(folder)) {}

ServerSetup::Summary ServerSetup::run(const std::function<void(const QString &)> &tell)
{
    std::optional<FolderTables> folder;
    if (!m_folder.isEmpty())
        folder.emplace(m_folder);

    Database database(QStringLiteral("server-setup-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    database.connectToServerToSetUp(m_server);
    // The server as it names itself once reached, as every message of the connection does.
    const QString server = database.serverName();
    tell(QObject::tr("Подключение к серверу базы данных «%1» установлено.").arg(server));
    WriteTransaction transaction(database);

    const QStringList statements = Schema::serverStatements();
    Summary summary;
    summary.tables = tablesMadeBy(statements);
    if (const QStringList existing = existingTables(database, summary.tables); !existing.isEmpty())
        throw Failure((existing.size() == 1 ? QObject::tr("На сервере базы данных «%1» уже есть таблица %2.")
                                            : QObject::tr("На сервере базы данных «%1» уже есть таблицы %2."))
                          .arg(server, existing.join(QStringLiteral(", ")))
                      + QLatin1Char(' ')
                      + QObject::tr("Команда создаёт таблицы программы только в базе данных, где нет ни одной из них."));
    // The indexes are made after the copy: one sort of the records then, instead of an index
    // kept up to date record by record.
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+INDEX\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList indexes;
    for (QString statement : statements) {
        // The indexes in Russian order name the ICU collation the program sorts texts by: a server
        // that has it under its other name gets it by that name; one without it sorts by its own
        // rules, for which such an index is of no use.
        const QString ours = QStringLiteral("COLLATE \"ru-x-icu\"");
        if (statement.contains(ours)) {
            const QString collation = database.dialect().textCollation();
            if (collation.isEmpty())
                continue;
            statement.replace(ours, QStringLiteral("COLLATE \"%1\"").arg(collation));
        }
        if (folder && createIndex.match(statement).hasMatch())
            indexes << statement;
        else
            database.runUnprepared(statement);
    }
    tell(QObject::tr("Созданы таблицы %1.").arg(summary.tables.join(QStringLiteral(", "))));
    if (!folder) {
        transaction.commit();
        return summary;
    }

    // The records, table by table, with their keys.
    const std::vector<FolderTable> tables = folderTables();
    std::vector<ServerTable> described;
    described.reserve(tables.size()); // the copy of each table holds on to its description
    std::vector<qint64> folderCounts;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const FolderTable &table = tables[i];
        const ServerTable &columns = described.emplace_back(describe(database, table.name));
        folder->checkColumns(table, columns);
        const qint64 rows = folderCounts.emplace_back(folder->count(table));
        tell(QObject::tr("[%1/%2] %3: записей %4").arg(i + 1).arg(tables.size()).arg(table.name).arg(rows));
        QSqlQuery records = folder->records(table, columns);
        BatchInsert insert(database, columns);
        qint64 done = 0;
        qint64 nextTenth = 1;
        while (records.next()) {
            const QVariant key = records.value(0);
            QVariantList row;
            for (std::size_t column = 0; column < columns.columns.size(); ++column)
                row << serverValue(records.value(static_cast<int>(column)), columns.columns[column], table.name,
                                   columns.key().name, key);
            insert.add(row);
            ++done;
            if (rows >= 10000 && done * 10 >= rows * nextTenth && done < rows) {
                tell(QObject::tr("      %1 из %2").arg(done).arg(rows));
                ++nextTenth;
            }
        }
        folder->checkRead(table, records);
        insert.finish();
        summary.rows += done;
        tell(QObject::tr("      перенесено: %1").arg(done));
    }

    for (const QString &statement : std::as_const(indexes))
        database.runUnprepared(statement);

    // The keys the tables hand out next: past every key the folder ever handed out.
    QStringList nextKeys;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const SqlDialect &dialect = database.dialect();
        const QString key = described[i].key().name;
        const qint64 onServer =
            serverScalar(database, QStringLiteral("SELECT MAX(%1) FROM %2")
                                       .arg(dialect.quoteIdentifier(key), dialect.quoteIdentifier(tables[i].name)))
                .toLongLong();
        const qint64 next = std::max(onServer, folder->largestKeyGiven(tables[i], key)) + 1;
        if (next > described[i].key().largestWhole)
            throw Failure(QObject::tr("Ключ %1 таблицы %2 не умещается в столбце сервера.").arg(key, tables[i].name));
        // An identity's next value is no value a statement binds: the number is ours, written out.
        database.runUnprepared(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH %3")
                                   .arg(dialect.quoteIdentifier(tables[i].name), dialect.quoteIdentifier(key))
                                   .arg(next));
        nextKeys << QStringLiteral("%1.%2 — %3").arg(tables[i].name, key).arg(next);
    }
    tell(QObject::tr("Следующие ключи: %1.").arg(nextKeys.join(QStringLiteral(", "))));

    // The checks of the copy against the folder, each told.
    bool passed = true;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const qint64 onServer =
            serverScalar(database,
                         QStringLiteral("SELECT COUNT(*) FROM %1").arg(database.dialect().quoteIdentifier(tables[i].name)))
                .toLongLong();
        const bool same = onServer == folderCounts[i];
        passed = passed && same;
        tell(QObject::tr("Проверка: записей в %1 — в папке %2, на сервере %3: %4.")
                 .arg(tables[i].name)
                 .arg(folderCounts[i])
                 .arg(onServer)
                 .arg(verdict(same)));
    }
    {
        const double inFolder = folder->stockTotal();
        const double onServer =
            serverScalar(database, QStringLiteral("SELECT SUM(%1) FROM ZarvoBase").arg(Values::summaExpression())).toDouble();
        const bool same = sameTotal(inFolder, onServer);
        passed = passed && same;
        tell(QObject::tr("Проверка: сумма остатков — в папке %1, на сервере %2: %3.")
                 .arg(QString::number(inFolder, 'f', 2), QString::number(onServer, 'f', 2), verdict(same)));
    }
    {
        const qint64 inFolder = folder->linesWithoutInvoice();
        const qint64 onServer = serverScalar(database, FolderTables::linesWithoutInvoiceStatement(QStringLiteral("Invoice2"),
                                                                                                  QStringLiteral("Invoice1")))
                                    .toLongLong();
        const bool same = onServer == inFolder;
        passed = passed && same;
        if (same && inFolder == 0)
            tell(QObject::tr("Проверка: у каждой строки накладной есть её накладная: совпадает."));
        else
            tell(QObject::tr("Проверка: строк накладных без накладной — в папке %1, на сервере %2: %3.")
                     .arg(inFolder)
                     .arg(onServer)
                     .arg(verdict(same))
                 + (same ? QObject::tr(" Они перенесены как есть; программа их не показывает.") : QString()));
    }
    if (!passed)
        throw Failure(
            QObject::tr("Записи на сервере базы данных «%1» не сошлись с таблицами папки «%2».").arg(server, folder->folder()));
    transaction.commit();
    return summary;
}
