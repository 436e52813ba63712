#include "stock/StockRecord.h"

#include "storage/RecordSet.h"
#include "storage/Statement.h"
#include "storage/Values.h"

QString goodsKeyCondition()
{
    return QStringLiteral("COALESCE(Name, '')=:WName And COALESCE(Grup, '')=:WGrup"
                          " And COALESCE(Podgroup, '')=:WPodgroup And COALESCE(Artikul, '')=:WArtikul"
                          " And COALESCE(Firma, '')=:WFirma And COALESCE(Strana, '')=:WStrana");
}

void bindGoodsKey(Statement &statement, const QString &prefix, const GoodsKey &goods)
{
    statement.bind(prefix + QStringLiteral("Name"), storedText(goods.name))
        .bind(prefix + QStringLiteral("Grup"), storedText(goods.grup))
        .bind(prefix + QStringLiteral("Podgroup"), storedText(goods.podgroup))
        .bind(prefix + QStringLiteral("Artikul"), storedText(goods.artikul))
        .bind(prefix + QStringLiteral("Firma"), storedText(goods.firma))
        .bind(prefix + QStringLiteral("Strana"), storedText(goods.strana));
}

void checkStoredTexts(const GoodsKey &goods)
{
    for (const QString *text : {&goods.name, &goods.grup, &goods.podgroup, &goods.artikul, &goods.firma, &goods.strana})
        Values::checkStoredText(*text);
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
    record.kol = Values::number(stockList.value(QStringLiteral("Kol")));
    record.price = Values::number(stockList.value(QStringLiteral("Price")));
    return record;
}
