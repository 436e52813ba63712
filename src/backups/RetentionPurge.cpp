#include "backups/RetentionPurge.h"

#include "storage/Clock.h"
#include "storage/Database.h"
#include "storage/Statement.h"
#include "storage/Values.h"

#include <QStringList>

namespace {
// Bound values per deletion: a long list goes in several statements of one transaction.
constexpr qsizetype keysPerStatement = 200;
} // namespace

RetentionPurge::RetentionPurge(Database &database, const Clock &clock) : m_database(database), m_clock(clock) {}

QString RetentionPurge::oldInvoicesStatement()
{
    return QStringLiteral("SELECT * FROM Invoice1 WHERE Chislo<:D1");
}

// An empty date is stored as no value or as an empty text; neither counts as old.
QString RetentionPurge::oldSoldOutStatement()
{
    // An empty text would compare as less than a date text, so it is excluded by name; a missing
    // value fails the comparison by itself.
    return QStringLiteral("SELECT * FROM ZarvoBase WHERE Data<:D1 And Kol=0 And Data<>''");
}

RetentionPurge::Deleted RetentionPurge::run(const Settings &settings) const
{
    Deleted deleted;
    const QDate today = m_clock.today();
    if (settings.invoicesOn) {
        // Every header of the day invoiceAge days back counts as old, whatever its time.
        const QString bound = Values::dateTimeToStored(QDateTime(today.addDays(1 - settings.invoiceAge), QTime(0, 0)));
        deleted.invoices =
            purgeStep(oldInvoicesStatement(), bound, QStringLiteral("Code"), [this, &bound](const QVariantList &codes) {
                const int headers =
                    deleteWhereIn(QStringLiteral("Invoice1"), QStringLiteral("Code"), codes, QStringLiteral("Chislo<:D1"), bound);
                // The lines go with the headers that went, and with no other.
                deleteWhereIn(QStringLiteral("Invoice2"), QStringLiteral("Sootv"), codes,
                              QStringLiteral("NOT EXISTS (SELECT 1 FROM Invoice1 WHERE Invoice1.Code=Invoice2.Sootv)"),
                              QString());
                return headers;
            });
    }
    if (settings.stockOn) {
        // The day stockAge days back does not count as old.
        const QString bound = Values::dateToStored(today.addDays(-settings.stockAge));
        deleted.stockRecords =
            purgeStep(oldSoldOutStatement(), bound, QStringLiteral("ID"), [this, &bound](const QVariantList &ids) {
                const int records = deleteWhereIn(QStringLiteral("ZarvoBase"), QStringLiteral("ID"), ids,
                                                  QStringLiteral("Kol=0 AND Data<:D1 AND Data<>''"), bound);
                if (records > 0)
                    m_database.stockTableChanged();
                return records;
            });
    }
    return deleted;
}

int RetentionPurge::purgeStep(const QString &statement, const QString &bound, const QString &keyField,
                              const std::function<int(const QVariantList &)> &deleteRows) const
{
    // A step that finds nothing old takes no write lock and writes nothing.
    if (oldKeys(statement, bound, keyField).isEmpty())
        return 0;
    int deleted = 0;
    m_database.write([&] {
        // Selected again under the lock: another workstation may have changed a row while this one
        // waited for it (a receipt into a sold-out record), and only what is old now goes.
        const QVariantList keys = oldKeys(statement, bound, keyField);
        deleted = keys.isEmpty() ? 0 : deleteRows(keys);
    });
    return deleted;
}

QVariantList RetentionPurge::oldKeys(const QString &statement, const QString &bound, const QString &keyField) const
{
    Statement select(
        m_database,
        QStringLiteral("SELECT %1 FROM (%2) AS zarvo_rows").arg(m_database.dialect().quoteIdentifier(keyField), statement));
    QVariantList keys;
    for (bool row = select.bind(QStringLiteral("D1"), bound).run(); row; row = select.next())
        keys << select.value(0);
    select.finish();
    return keys;
}

int RetentionPurge::deleteWhereIn(const QString &table, const QString &field, const QVariantList &keys, const QString &condition,
                                  const QString &bound) const
{
    int deleted = 0;
    for (qsizetype start = 0; start < keys.size(); start += keysPerStatement) {
        const QVariantList part = keys.mid(start, keysPerStatement);
        QStringList placeholders;
        for (qsizetype i = 0; i < part.size(); ++i)
            placeholders << QStringLiteral(":K%1").arg(i);
        // The deletion carries the step's condition itself: a row that is no longer old when it
        // is reached stays, however it was selected.
        Statement deletion(m_database, QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3) AND %4")
                                           .arg(table, field, placeholders.join(QStringLiteral(", ")), condition));
        for (qsizetype i = 0; i < part.size(); ++i)
            deletion.bind(QStringLiteral("K%1").arg(i), part.at(i));
        if (!bound.isNull())
            deletion.bind(QStringLiteral("D1"), bound);
        deletion.run();
        deleted += deletion.rowsAffected();
    }
    return deleted;
}
