/*
 * Reads the goods key and the current record out of a record set and supplies the condition and
 * bindings that find such a key again. Key texts pass through storedText when read and when bound,
 * and COALESCE does the same for stored values, so NULL and empty text match on both sides.
 */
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

// The prefix lets one statement carry two keys, for example T for new texts and W for the key
// searched by goodsKeyCondition.
void bindGoodsKey(Statement &statement, const QString &prefix, const GoodsKey &goods)
{
    statement.bind(prefix + QStringLiteral("Name"), storedText(goods.category))
        .bind(prefix + QStringLiteral("Grup"), storedText(goods.name))
        .bind(prefix + QStringLiteral("Podgroup"), storedText(goods.section))
        .bind(prefix + QStringLiteral("Artikul"), storedText(goods.article))
        .bind(prefix + QStringLiteral("Firma"), storedText(goods.maker))
        .bind(prefix + QStringLiteral("Strana"), storedText(goods.country));
}

void checkStoredTexts(const GoodsKey &goods)
{
    for (const QString *text : {&goods.category, &goods.name, &goods.section, &goods.article, &goods.maker, &goods.country})
        Values::checkStoredText(*text);
}

GoodsKey GoodsKey::of(const RecordSet &set)
{
    // The values fill GoodsKey by position, so their order must follow its fields; as all six are
    // strings, a swapped pair would still compile.
    return {storedText(set.value(QStringLiteral("Name"))),     storedText(set.value(QStringLiteral("Grup"))),
            storedText(set.value(QStringLiteral("Podgroup"))), storedText(set.value(QStringLiteral("Artikul"))),
            storedText(set.value(QStringLiteral("Firma"))),    storedText(set.value(QStringLiteral("Strana")))};
}

std::optional<StockRecord> StockRecord::current(const RecordSet &stockList)
{
    // The current row is known once the first page is.
    stockList.waitForFirstPage();
    // Past this test there is a current row for the value calls below to read.
    if (!stockList.isOpen() || !stockList.hasCurrentRow())
        return std::nullopt;
    StockRecord record;
    record.id = stockList.value(QStringLiteral("ID")).toInt();
    record.goods = GoodsKey::of(stockList);
    record.quantity = Values::number(stockList.value(QStringLiteral("Kol")));
    record.price = Values::number(stockList.value(QStringLiteral("Price")));
    return record;
}
