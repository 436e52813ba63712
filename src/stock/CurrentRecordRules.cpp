#include "stock/CurrentRecordRules.h"

#include "stock/StockRecord.h"
#include "storage/RecordSet.h"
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

int writeBack(RecordSet &scratch, const QVariant &id, const WriteBack &values)
{
    scratch.close();
    scratch.clearParameters();
    scratch.setStatement(writeBackStatement());
    // An emptied editor writes an empty text, never NULL, so the field reads back as it was shown.
    scratch.setParameter(QStringLiteral("TName"), storedText(values.category));
    scratch.setParameter(QStringLiteral("TGrup"), storedText(values.name));
    scratch.setParameter(QStringLiteral("TPodgroup"), storedText(values.section));
    scratch.setParameter(QStringLiteral("TArtikul"), storedText(values.article));
    scratch.setParameter(QStringLiteral("TFirma"), storedText(values.maker));
    scratch.setParameter(QStringLiteral("TStrana"), storedText(values.country));
    scratch.setParameter(QStringLiteral("TPrice"), Values::money(values.price));
    scratch.setParameter(QStringLiteral("TID"), id);
    return scratch.execute();
}

} // namespace CurrentRecordRules
