#include "settings/ReferenceListRename.h"

#include "settings/SettingsObjectNames.h"
#include "storage/Database.h"
#include "storage/RecordSets.h"

#include <QObject>

const QList<ReferenceListPage> &referenceListPages()
{
    static const QList<ReferenceListPage> pages{
        {QObject::tr("Категории"), SettingsObjectNames::categoryListGrid, &RecordSets::Query8, QStringLiteral("Name"),
         QObject::tr("Категория"), false},
        {QObject::tr("Раздел"), SettingsObjectNames::sectionListGrid, &RecordSets::Query10, QStringLiteral("Podgroup"),
         QObject::tr("Раздел"), false},
        {QObject::tr("Фирма"), SettingsObjectNames::makerListGrid, &RecordSets::Query12, QStringLiteral("Firma"),
         QObject::tr("Фирма производитель"), false},
        {QObject::tr("Страна"), SettingsObjectNames::countryListGrid, &RecordSets::Query13, QStringLiteral("Strana"),
         QObject::tr("Страна производитель"), false},
        {QObject::tr("Отправители"), SettingsObjectNames::senderListGrid, &RecordSets::Query6, QStringLiteral("Sender"),
         QObject::tr("Отправитель"), true},
        {QObject::tr("Получатели"), SettingsObjectNames::recipientListGrid, &RecordSets::Query7, QStringLiteral("Recipien"),
         QObject::tr("Получатель"), true},
    };
    return pages;
}

ReferenceListRename::ReferenceListRename(Database &database, RecordSets &sets) : m_database(database), m_sets(sets) {}

void ReferenceListRename::update(const QString &field, const QString &table, const QString &parameter, const QString &oldValue,
                                 const QString &newValue)
{
    RecordSet &runner = m_sets.Query9;
    runner.setStatement(QStringLiteral("UPDATE %1 SET %2=:%3 WHERE COALESCE(%2, '')=:OldValue").arg(table, field, parameter));
    runner.clearParameters();
    runner.setParameter(parameter, newValue);
    runner.setParameter(QStringLiteral("OldValue"), oldValue);
    runner.execute();
}

void ReferenceListRename::run(int page, const QString &oldValue, const QString &newValue)
{
    const ReferenceListPage &list = referenceListPages().at(page);
    RecordSet &shown = m_sets.*list.list;
    const int row = shown.currentRow();
    const QString oldText = oldValue.isNull() ? QStringLiteral("") : oldValue;
    const QString newText = newValue.isNull() ? QStringLiteral("") : newValue;
    // The runner holds no statement of its own between uses.
    struct Emptied {
        RecordSet &runner;
        ~Emptied()
        {
            runner.setStatement({});
            runner.clearParameters();
        }
    } emptied{m_sets.Query9};

    if (!list.invoiceParties) {
        update(list.field, QStringLiteral("ZarvoBase"), QLatin1Char('T') + list.field, oldText, newText);
        shown.refresh();
        shown.moveTo(row);
        return;
    }
    {
        WriteTransaction transaction(m_database);
        for (const char *field : {"Sender", "Recipien"})
            update(QString::fromLatin1(field), QStringLiteral("Invoice1"), QStringLiteral("TClient"), oldText, newText);
        transaction.commit();
    }
    m_sets.Query6.refresh();
    m_sets.Query7.refresh();
    shown.moveTo(row);
    m_sets.Query4.refresh();
}
