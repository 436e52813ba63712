#include "stock/CurrentRecordRules.h"

#include "storage/RecordSet.h"
#include "storage/Values.h"

namespace CurrentRecordRules {

QString receiptCaption()
{
    return QStringLiteral("Принять на склад следующий товар:");
}

QString shipmentCaption()
{
    return QStringLiteral("Отгрузить со склада следующий товар:");
}

bool isShipment(const QString &modeCaption)
{
    return modeCaption == shipmentCaption();
}

StockRecord currentOf(const RecordSet &stockList)
{
    StockRecord record;
    if (!stockList.isOpen() || !stockList.hasCurrentRow())
        return record;
    record.id = stockList.value(QStringLiteral("ID"));
    record.name = stockList.text(QStringLiteral("Name"));
    record.grup = stockList.text(QStringLiteral("Grup"));
    record.podgroup = stockList.text(QStringLiteral("Podgroup"));
    record.artikul = stockList.text(QStringLiteral("Artikul"));
    record.firma = stockList.text(QStringLiteral("Firma"));
    record.strana = stockList.text(QStringLiteral("Strana"));
    record.kol = Values::number(stockList.value(QStringLiteral("Kol")));
    record.price = Values::money(Values::number(stockList.value(QStringLiteral("Price"))));
    return record;
}

QuantityLimits startUp()
{
    return {0.0, 1000000.0, true};
}

QuantityLimits freeEntry()
{
    return {0.0, 100000000.0, true};
}

QuantityLimits shipment(double stockKol)
{
    if (stockKol != 0.0)
        return {0.0, stockKol, false};
    return {std::nullopt, stockKol, true};
}

QString writeBackStatement()
{
    return QStringLiteral(
        "UPDATE ZarvoBase SET Name=:TName, Grup=:TGrup, Podgroup=:TPodgroup, Artikul=:TArtikul, "
        "Firma=:TFirma, Strana=:TStrana, Price=:TPrice WHERE ID=:TID");
}

namespace {
// An empty editor writes an empty text, never NULL, so an emptied field reads back as it was shown.
QString stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

int writeBack(RecordSet &scratch, const QVariant &id, const WriteBack &values)
{
    scratch.close();
    scratch.clearParameters();
    scratch.setStatement(writeBackStatement());
    scratch.setParameter(QStringLiteral("TName"), stored(values.name));
    scratch.setParameter(QStringLiteral("TGrup"), stored(values.grup));
    scratch.setParameter(QStringLiteral("TPodgroup"), stored(values.podgroup));
    scratch.setParameter(QStringLiteral("TArtikul"), stored(values.artikul));
    scratch.setParameter(QStringLiteral("TFirma"), stored(values.firma));
    scratch.setParameter(QStringLiteral("TStrana"), stored(values.strana));
    scratch.setParameter(QStringLiteral("TPrice"), Values::money(values.price));
    scratch.setParameter(QStringLiteral("TID"), id);
    return scratch.execute();
}

} // namespace CurrentRecordRules
