/*
 * Supplies the limits of the quantity editor and writes an edited record back to the stock table.
 * The write-back checks the six texts, then runs one UPDATE by ID through changeStockTable, whose
 * row count goes back to the caller.
 */
#include "stock/CurrentRecordRules.h"

#include "stock/StockRecord.h"
#include "stock/StockTableChange.h"
#include "storage/Statement.h"
#include "storage/Values.h"

namespace CurrentRecordRules {

QuantityLimits startUp()
{
    return {0.0, 1000000.0, true};
}

QuantityLimits freeEntry()
{
    return {0.0, 100000000.0, true};
}

QuantityLimits shipment(double stockQuantity)
{
    if (stockQuantity != 0.0)
        return {0.0, stockQuantity, false};
    return {std::nullopt, stockQuantity, true};
}

QString writeBackStatement()
{
    return QStringLiteral("UPDATE ZarvoBase SET Name=:TName, Grup=:TGrup, Podgroup=:TPodgroup, Artikul=:TArtikul, "
                          "Firma=:TFirma, Strana=:TStrana, Price=:TPrice WHERE ID=:TID");
}

int writeBack(Database &database, const QVariant &id, const WriteBack &values)
{
    // The check stands before changeStockTable, so a refused text ends the call before a server
    // transaction is opened.
    checkStoredTexts(values.goods);
    return changeStockTable(database, [&] {
        Statement update(database, writeBackStatement());
        // An emptied editor writes an empty text, never NULL, so the field reads back as it was shown.
        bindGoodsKey(update, QStringLiteral("T"), values.goods);
        update.bind(QStringLiteral("TPrice"), Values::money(values.price)).bind(QStringLiteral("TID"), id).run();
        // On a server changeStockTable stamps the day only when this count is above 0.
        return update.rowsAffected();
    });
}

} // namespace CurrentRecordRules
