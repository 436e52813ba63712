/*
 * Copies one Paradox table into a new SQLite file and checks the copy before it counts as
 * converted. Records arrive from ParadoxTable::read() as raw bytes, become values through the
 * mapping and go in through one prepared insert inside one transaction; indexes and the key
 * counter follow. After the commit the row count, and for stock tables the total of the amounts,
 * are read back from the file and compared with the source. Failures leave as exceptions, which
 * close the connection on their way out. A further function counts invoice lines that match no
 * invoice, across two converted files.
 */
#include "import/TableConversion.h"

#include "import/ParadoxTable.h"
#include "platform/FileSync.h"
#include "storage/Schema.h"
#include "storage/Values.h"

#include <QFileInfo>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <cmath>

namespace {

// How often the conversion tells its progress: often enough for a dialog to stay responsive.
constexpr qint64 progressEvery = 2000;

// The engine's result codes the messages tell apart (sqlite.org/rescode.html).
enum EngineCode { ReadOnly = 8, IoError = 10, Full = 13, CannotOpen = 14, Constraint = 19 };

// SQLite may report an extended result code whose low byte is the primary code: 1555, a primary
// key conflict, gives 1555 & 0xff = 19, Constraint. An error without a numeric code gives -1,
// which matches no EngineCode.
int engineCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

QString writeFailure(const QString &target, const QSqlError &error)
{
    const QString folder = QFileInfo(target).absolutePath();
    switch (engineCode(error)) {
    case Full: return QObject::tr("Не удалось записать файл «%1»: на диске не хватает места.").arg(target);
    case IoError:
        return QObject::tr("Не удалось записать файл «%1»: ошибка записи на диск (%2).").arg(target, error.databaseText());
    case ReadOnly:
    case CannotOpen:
        // The folder is blamed only when it really is not writable; otherwise the engine's own
        // text is reported below.
        if (!QFileInfo(folder).isWritable())
            return QObject::tr("Не удалось создать файл «%1»: папка «%2» открыта только для чтения.").arg(target, folder);
        break;
    default: break;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return QObject::tr("Не удалось записать файл «%1»: %2").arg(target, text.trimmed());
}

// One connection of its own to the new table file, gone with the object.
class TargetFile {
public:
    explicit TargetFile(const QString &path)
        : m_path(path), m_name(QStringLiteral("import-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        // Qt keeps connections in a registry by name, and adding a name again replaces the earlier
        // connection; the UUID keeps objects that live at the same time apart.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            throw Failure(writeFailure(path, db.lastError()));
    }
    ~TargetFile()
    {
        {
            // The handle lives in an inner block because removeDatabase() wants no QSqlDatabase or
            // QSqlQuery still using the connection. For the same reason a query from prepare()
            // must not outlive this object; callers declare it after the TargetFile, so it is
            // destroyed first.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    QSqlQuery prepare(const QString &statement) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            throw Failure(writeFailure(m_path, query.lastError()));
        return query;
    }
    void exec(QSqlQuery &query) const
    {
        if (!query.exec())
            throw Failure(writeFailure(m_path, query.lastError()));
    }
    void run(const QString &statement) const
    {
        QSqlQuery query = prepare(statement);
        exec(query);
    }
    // Also serves statements that return no row but need bound values, such as the DELETE and
    // INSERT on sqlite_sequence; the result is then a null QVariant. The error is checked again
    // after next(), since fetching a row can fail although exec() succeeded.
    QVariant scalar(const QString &statement, const QVariantList &values = {}) const
    {
        QSqlQuery query = prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        exec(query);
        const QVariant result = query.next() ? query.value(0) : QVariant();
        if (query.lastError().isValid())
            throw Failure(writeFailure(m_path, query.lastError()));
        return result;
    }

private:
    QString m_path;
    QString m_name;
};

QStringList schemaStatements(const char *fileName)
{
    for (const Schema::TableFile &file : Schema::parse(Schema::builtIn())) {
        if (file.fileName == QLatin1String(fileName))
            return file.statements;
    }
    throw Failure(QObject::tr("В программе нет описания таблицы %1.").arg(QString::fromLatin1(fileName)));
}

int columnIndex(const TableLayouts::Layout &layout, const char *name)
{
    for (int i = 0; i < static_cast<int>(layout.columns.size()); ++i) {
        if (qstrcmp(layout.columns[i].name, name) == 0)
            return i;
    }
    return -1;
}

} // namespace

ImportCancelled::ImportCancelled()
    : Failure(QObject::tr("Преобразование таблиц прервано. Прежние таблицы остались на месте без изменений."))
{
}

// The target must be a new file. With the journal off SQLite cannot roll back, so after an
// exception its content is of no use, whatever had been inserted.
ConvertedTable convertTable(const ParadoxTable &source, const TableLayouts::Mapping &mapping, const QString &target,
                            const std::function<bool(qint64 rowsDone)> &progress)
{
    const TableLayouts::Layout &layout = *mapping.layout;
    const QString table = QString::fromLatin1(layout.table);
    const QStringList statements = schemaStatements(layout.fileName);
    const int columns = static_cast<int>(layout.columns.size());
    const int kol = columnIndex(layout, "Kol");
    const int price = columnIndex(layout, "Price");
    // The stock total is checked for stock tables: those with a date of receipt beside Kol and Price.
    const bool stockTable = columnIndex(layout, "Data") >= 0 && kol >= 0 && price >= 0;

    ConvertedTable result;
    double total = 0.0;
    // Sum of the absolute amounts, from which the tolerance of the total is taken. Amounts of
    // 1,000,000 and -1,000,000 give a total of 0 but a scale of 2,000,000, so a difference of up
    // to 0.002 is accepted.
    double scale = 0.0;
    qint64 largestKey = 0;
    {
        TargetFile file(target);
        // The file is new and is thrown away on any failure, so it needs no journal and no waiting
        // for the disk until it is complete; it is synced before it is renamed into place.
        file.run(QStringLiteral("PRAGMA journal_mode=OFF"));
        file.run(QStringLiteral("PRAGMA synchronous=OFF"));
        // A negative size is in KiB: 64 MiB of page cache.
        file.run(QStringLiteral("PRAGMA cache_size=-65536"));
        file.run(QStringLiteral("BEGIN"));
        // The table first; its indexes are made over all the rows at once, which is quicker.
        for (const QString &statement : statements) {
            if (statement.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                file.run(statement);
        }
        QStringList names;
        QStringList marks;
        for (const TableLayouts::Column &column : layout.columns) {
            names << QString::fromLatin1(column.name);
            marks << QStringLiteral("?");
        }
        QSqlQuery insert = file.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        // Asked before the first row, so that a table of fewer than 2000 rows can be cancelled
        // too.
        if (!progress(0))
            throw ImportCancelled();
        source.read([&](const char *record) {
            // Placeholders are bound by position, so the column numbers here, mapping.keyColumn,
            // kol and price all rely on names and marks having been built in the order of
            // layout.columns.
            for (int column = 0; column < columns; ++column)
                insert.bindValue(column, TableLayouts::value(source, mapping, column, record));
            if (!insert.exec()) {
                if (engineCode(insert.lastError()) == Constraint)
                    throw Failure(
                        QObject::tr("В таблице «%1» ключ %2=%3 встречается дважды: файл повреждён.")
                            .arg(source.path(), names.at(mapping.keyColumn), insert.boundValue(mapping.keyColumn).toString()));
                throw Failure(writeFailure(target, insert.lastError()));
            }
            largestKey = std::max(largestKey, insert.boundValue(mapping.keyColumn).toLongLong());
            if (stockTable) {
                const double amount = Values::summa(insert.boundValue(kol), insert.boundValue(price));
                total += amount;
                scale += std::fabs(amount);
            }
            ++result.rows;
            // For 5000 rows progress hears 0, 2000 and 4000; the end is not reported here.
            if (result.rows % progressEvery == 0 && !progress(result.rows))
                throw ImportCancelled();
            // Stopping is done by exception only: false would make read() return early, without
            // comparing its records with the header's count.
            return true;
        });
        insert.finish();
        for (const QString &statement : statements) {
            if (!statement.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                file.run(statement);
        }
        // New keys continue above the largest kept one and above the table's own counter, so that
        // a key the earlier program handed out and then deleted is not handed out again.
        if (file.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_sequence'")).toInt() > 0) {
            // With a largest kept key of 120 and a header counter of 134, seq becomes 134 and the
            // next new key is 135.
            const qint64 counter = std::max(largestKey, source.autoIncrement());
            // Inserting rows with explicit keys has already made SQLite record a counter for the
            // table, and sqlite_sequence does not enforce unique names, so the old row goes before
            // the new one is added.
            file.scalar(QStringLiteral("DELETE FROM sqlite_sequence WHERE name=?"), {table});
            if (counter > 0)
                file.scalar(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, counter});
        }
        file.run(QStringLiteral("COMMIT"));

        const qint64 stored = file.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
        if (stored != source.recordCount())
            throw Failure(QObject::tr("Проверка не пройдена: в таблице «%1» по заголовку %2 записей, а преобразовано %3.")
                              .arg(source.path(), QString::number(source.recordCount()), QString::number(stored)));
        if (stockTable) {
            // For an empty table SUM gives NULL, read as 0, which equals the untouched total. The
            // comparison below is written negated so that a NaN on either side fails the check
            // instead of passing it.
            const double storedTotal =
                file.scalar(QStringLiteral("SELECT SUM(%1) FROM %2").arg(Values::summaExpression(), table)).toDouble();
            // The sums add the same amounts in another order: they may differ in the last digits only.
            if (!(std::fabs(storedTotal - total) <= 1e-9 * std::max(1.0, scale)))
                throw Failure(QObject::tr("Проверка не пройдена: сумма остатков (Kol × Price) таблицы «%1» после "
                                          "преобразования %2, а в исходной таблице %3.")
                                  .arg(source.path(), QString::number(storedTotal, 'f', 2), QString::number(total, 'f', 2)));
        }
    }
    // Runs after the block above has closed the connection, when SQLite has handed over all its
    // writes; with synchronous off it has not waited for the disk itself.
    syncToDisk(target);
    return result;
}

qint64 countLinesWithoutInvoice(const QString &convertedLines, const QString &convertedHeaders)
{
    const TargetFile file(convertedLines);
    // Attaching the second file lets one statement compare both; the path is bound, so quotes in
    // it need no escaping.
    QSqlQuery attach = file.prepare(QStringLiteral("ATTACH DATABASE ? AS headers"));
    attach.addBindValue(convertedHeaders);
    file.exec(attach);
    // NULL NOT IN (...) is NULL rather than true when there are invoices, so lines with an empty
    // Sootv need the IS NULL test to be counted.
    return file
        .scalar(QStringLiteral(
            "SELECT COUNT(*) FROM Invoice2 WHERE Sootv IS NULL OR Sootv NOT IN (SELECT Code FROM headers.Invoice1)"))
        .toLongLong();
}

void syncToDisk(const QString &path)
{
    if (!FileSync::flushToDisk(path))
        throw Failure(QObject::tr("Не удалось записать на диск файл «%1».").arg(path));
}
