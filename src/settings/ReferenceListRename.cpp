/*
 * Renames one value of a reference list throughout the table it comes from, then re-reads the
 * affected lists. A page index picks both the description of the list and its record set. Stock
 * pages change one field of ZarvoBase through changeStockTable; the sender and recipient pages
 * change both party fields of Invoice1 inside one database write.
 */
#include "settings/ReferenceListRename.h"

#include "invoices/InvoiceLists.h"
#include "stock/StockLists.h"
#include "stock/StockTableChange.h"
#include "storage/Database.h"
#include "storage/Statement.h"

#include <QObject>

const QList<ReferenceListPage> &referenceListPages()
{
    // Built on the first call, so the translated texts keep the language in force at that moment.
    static const QList<ReferenceListPage> pages{
        {QObject::tr("Категории"), QStringLiteral("Name"), QObject::tr("Категория"), false},
        {QObject::tr("Раздел"), QStringLiteral("Podgroup"), QObject::tr("Раздел"), false},
        {QObject::tr("Фирма"), QStringLiteral("Firma"), QObject::tr("Фирма производитель"), false},
        {QObject::tr("Страна"), QStringLiteral("Strana"), QObject::tr("Страна производитель"), false},
        {QObject::tr("Отправители"), QStringLiteral("Sender"), QObject::tr("Отправитель"), true},
        {QObject::tr("Получатели"), QStringLiteral("Recipien"), QObject::tr("Получатель"), true},
    };
    return pages;
}

ReferenceListRename::ReferenceListRename(Database &database, StockLists &stock, InvoiceLists &invoices)
    : m_database(database), m_stock(stock), m_invoices(invoices)
{
}

RecordSet &ReferenceListRename::listOfPage(int page) const
{
    // Same order as referenceListPages(); page must be 0 to 5, as the index is not checked here.
    RecordSet *const lists[] = {&m_stock.categories, &m_stock.sections,   &m_stock.makers,
                                &m_stock.countries,  &m_invoices.senders, &m_invoices.recipients};
    return *lists[page];
}

int ReferenceListRename::update(const QString &field, const QString &table, const QString &parameter, const QString &oldValue,
                                const QString &newValue)
{
    // Names become part of the SQL text, values are bound. Page 0 gives UPDATE ZarvoBase SET
    // Name=:TName WHERE COALESCE(Name, '')=:OldValue.
    Statement update(m_database,
                     QStringLiteral("UPDATE %1 SET %2=:%3 WHERE COALESCE(%2, '')=:OldValue").arg(table, field, parameter));
    update.bindWritten(parameter, newValue).bindWritten(QStringLiteral("OldValue"), oldValue).run();
    return update.rowsAffected();
}

void ReferenceListRename::run(int page, const QString &oldValue, const QString &newValue)
{
    const ReferenceListPage &list = referenceListPages().at(page);
    RecordSet &shown = listOfPage(page);
    // Taken before the refresh, and by number: after it the row may show another value.
    const int row = shown.currentRow();
    // In SQL a comparison with NULL is never true, so a null string becomes an empty one.
    const QString oldText = oldValue.isNull() ? QStringLiteral("") : oldValue;
    const QString newText = newValue.isNull() ? QStringLiteral("") : newValue;
    if (!list.invoiceParties) {
        changeStockTable(m_database, [&] {
            return update(list.field, QStringLiteral("ZarvoBase"), QLatin1Char('T') + list.field, oldText, newText);
        });
        shown.refresh();
        shown.moveTo(row);
        return;
    }
    // On a server a write that meets another workstation's is tried again.
    m_database.write([&] {
        for (const char *field : {"Sender", "Recipien"})
            update(QString::fromLatin1(field), QStringLiteral("Invoice1"), QStringLiteral("TClient"), oldText, newText);
    });
    m_invoices.senders.refresh();
    m_invoices.recipients.refresh();
    shown.moveTo(row);
    m_invoices.journal.refresh();
}
