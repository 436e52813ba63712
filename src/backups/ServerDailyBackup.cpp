#include "backups/ServerDailyBackup.h"

#include "backups/BackupNames.h"
#include "platform/FileSync.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/FailureCauses.h"
#include "storage/Schema.h"
#include "storage/Statement.h"
#include "storage/TableFileCopy.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>
#include <utility>

namespace {

// The columns of a stock table file, in its order.
const QStringList stockColumns{QStringLiteral("ID"),       QStringLiteral("Name"),    QStringLiteral("Grup"),
                               QStringLiteral("Podgroup"), QStringLiteral("Artikul"), QStringLiteral("Firma"),
                               QStringLiteral("Strana"),   QStringLiteral("Kol"),     QStringLiteral("Price"),
                               QStringLiteral("Data")};

// The day of the last change and the server's today, before the columns of each row.
constexpr int firstStockColumn = 2;

// The statements of the stock table file, as the build makes the empty one.
QStringList stockTableStatements()
{
    for (const Schema::TableFile &file : Schema::parse(Schema::builtIn())) {
        if (file.fileName == QLatin1String("ZarvoBase.DB"))
            return file.statements;
    }
    throw Failure(QObject::tr("В программе нет описания таблицы товаров."));
}

// A new table file under construction, on a connection of its own that goes with it.
class NewTableFile {
public:
    NewTableFile(const QString &path, QString target)
        : m_name(QStringLiteral("server-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces)), m_target(std::move(target))
    {
        std::optional<Failure> refused;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(path);
            if (!db.open())
                refused = failure(db.lastError(), db.driver());
        }
        if (refused) {
            QSqlDatabase::removeDatabase(m_name);
            throw *refused;
        }
    }
    ~NewTableFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    NewTableFile(const NewTableFile &) = delete;
    NewTableFile &operator=(const NewTableFile &) = delete;

    QSqlDatabase connection() const { return QSqlDatabase::database(m_name, false); }
    void run(const QString &statement) const
    {
        QSqlQuery query(connection());
        if (!query.exec(statement))
            throw failure(query.lastError(), query.driver());
    }
    // Why the copy could not be written, in the words of the program's messages where it has them.
    Failure failure(const QSqlError &error, const QSqlDriver *driver) const
    {
        QString cause = FailureCauses::ofEngine(error.nativeErrorCode().toInt(), FailureCauses::systemErrorOf(driver));
        if (cause.isEmpty())
            cause = QObject::tr("ошибка записи (%1)").arg(error.databaseText().isEmpty() ? error.text() : error.databaseText());
        return TableFileCopy::writeFailure(m_target, cause);
    }

private:
    QString m_name;
    QString m_target;
};

// Writes the rows the selection stands on and those after it into a new stock table file, made
// under a temporary name beside target and then renamed to target.
void writeCopy(const QString &target, Statement &rows, bool row)
{
    const QString temporary = TableFileCopy::temporaryName(target);
    TableFileCopy::removeTemporary(temporary); // what an interrupted copy left
    {
        // A new file, or none: an entry still in the way, a link even, is not opened.
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw TableFileCopy::writeFailure(target, FailureCauses::ofWrite(file));
    }
    try {
        {
            const NewTableFile copy(temporary, target);
            // The temporary file is thrown away on any failure, so it needs no journal of its own;
            // the copy is a table file like the others, with a rollback journal, once renamed.
            copy.run(QStringLiteral("PRAGMA journal_mode=OFF"));
            const QStringList statements = stockTableStatements();
            // The table before the rows, its indexes after them: quicker over many rows.
            QStringList indexes;
            for (const QString &statement : statements) {
                if (statement.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                    copy.run(statement);
                else
                    indexes << statement;
            }
            copy.run(QStringLiteral("BEGIN"));
            QSqlQuery insert(copy.connection());
            QStringList placeholders;
            for (qsizetype i = 0; i < stockColumns.size(); ++i)
                placeholders << QStringLiteral("?");
            if (!insert.prepare(QStringLiteral("INSERT INTO ZarvoBase (%1) VALUES (%2)")
                                    .arg(stockColumns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))))
                throw copy.failure(insert.lastError(), insert.driver());
            for (; row; row = rows.next()) {
                // An empty stock table reads as one row of the day alone.
                if (rows.value(firstStockColumn).isNull())
                    continue;
                // Keys and values as they are: texts, numbers, dates as their texts.
                for (int column = 0; column < int(stockColumns.size()); ++column)
                    insert.bindValue(column, rows.value(firstStockColumn + column));
                if (!insert.exec())
                    throw copy.failure(insert.lastError(), insert.driver());
            }
            insert.finish();
            copy.run(QStringLiteral("COMMIT"));
            for (const QString &statement : indexes)
                copy.run(statement);
        }
        // On the disk whole before it takes the name.
        if (!FileSync::flushToDisk(temporary))
            throw TableFileCopy::writeFailure(target, QObject::tr("ошибка записи на диск"));
    } catch (...) {
        TableFileCopy::removeTemporary(temporary);
        throw;
    }
    TableFileCopy::putInPlace(temporary, target);
}

} // namespace

ServerDailyBackup::ServerDailyBackup(Database &database, QString backupFolder)
    : m_database(database), m_backupFolder(std::move(backupFolder))
{
}

QString ServerDailyBackup::make() const
{
    const auto noDay = [this] {
        return Failure(QObject::tr("На сервере базы данных «%1» не записан день последнего изменения таблицы товаров.")
                           .arg(m_database.serverName()));
    };
    // Most starts find the table changed today: that is asked alone, without reading the table.
    {
        Statement day(m_database, QStringLiteral("SELECT MAX(Changed), CURRENT_DATE FROM ZarvoStockChanged"));
        if (!day.run())
            throw noDay();
        const QDate changed = day.value(0).toDate();
        const QDate today = day.value(1).toDate();
        day.finish();
        if (!changed.isValid())
            throw noDay();
        if (changed == today)
            return {};
    }
    // One statement reads the day and every row, so both belong to one state of the table.
    QStringList columns;
    for (const QString &column : stockColumns)
        columns << QStringLiteral("z.") + column;
    Statement rows(m_database, QStringLiteral("SELECT s.Changed, s.Today, %1 FROM (SELECT MAX(Changed) AS Changed, "
                                              "CURRENT_DATE AS Today FROM ZarvoStockChanged) AS s "
                                              "LEFT JOIN ZarvoBase AS z ON TRUE ORDER BY z.ID")
                                   .arg(columns.join(QStringLiteral(", "))));
    const bool row = rows.run();
    const QDate changed = row ? rows.value(0).toDate() : QDate();
    if (!changed.isValid())
        throw noDay();
    // Changed since the question above: a copy now would hold today's rows under an earlier day.
    if (changed == rows.value(1).toDate()) {
        rows.finish();
        return {};
    }
    const QString name = BackupNames::forDay(changed);
    writeCopy(QDir(m_backupFolder).filePath(name), rows, row);
    return name;
}
