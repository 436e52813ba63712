#include "stock/StockRecord.h"

#include "storage/RecordSet.h"
#include "storage/Values.h"

QString goodsKeyCondition()
{
    return QStringLiteral("COALESCE(Name, '')=:WName And COALESCE(Grup, '')=:WGrup"
                          " And COALESCE(Podgroup, '')=:WPodgroup And COALESCE(Artikul, '')=:WArtikul"
                          " And COALESCE(Firma, '')=:WFirma And COALESCE(Strana, '')=:WStrana");
}

GoodsKey GoodsKey::of(const RecordSet &set)
{
    return {storedText(set.value(QStringLiteral("Name"))),     storedText(set.value(QStringLiteral("Grup"))),
            storedText(set.value(QStringLiteral("Podgroup"))), storedText(set.value(QStringLiteral("Artikul"))),
            storedText(set.value(QStringLiteral("Firma"))),    storedText(set.value(QStringLiteral("Strana")))};
}

std::optional<StockRecord> StockRecord::current(const RecordSet &stockList)
{
    if (!stockList.isOpen() || !stockList.hasCurrentRow())
        return std::nullopt;
    StockRecord record;
    record.id = stockList.value(QStringLiteral("ID")).toInt();
    record.goods = GoodsKey::of(stockList);
    record.quantity = Values::number(stockList.value(QStringLiteral("Kol")));
    record.price = Values::number(stockList.value(QStringLiteral("Price")));
    return record;
}
