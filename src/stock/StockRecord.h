#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class RecordSet;
class Statement;

// The goods key: two records denote the same goods when these six texts are all equal, compared
// exactly (letter case counts; an empty text equals an empty text, whether stored empty or NULL).
struct GoodsKey {
    QString category; // Name
    QString name;     // Grup, the name of the goods
    QString section;  // Podgroup
    QString article;  // Artikul, the article number
    QString maker;    // Firma
    QString country;  // Strana

    friend bool operator==(const GoodsKey &, const GoodsKey &) = default;

    // The key of the current row of a record set with the six columns.
    static GoodsKey of(const RecordSet &set);
};

// The condition "the six texts equal the goods key bound as :WName, :WGrup, :WPodgroup, :WArtikul,
// :WFirma, :WStrana". SQLite compares TEXT by '=' with the binary collation, so letter case and
// every character count; NULL reads as an empty text.
QString goodsKeyCondition();

// A text as it is bound into a statement: never NULL, so that comparisons by '=' find it again.
inline QString storedText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
inline QString storedText(const QVariant &value)
{
    return storedText(value.toString());
}

// Binds the six texts of the goods key, each never NULL, to the parameters named by the prefix and
// the column: prefix "W" binds :WName, :WGrup, :WPodgroup, :WArtikul, :WFirma and :WStrana.
void bindGoodsKey(Statement &statement, const QString &prefix, const GoodsKey &goods);
// The check of the six texts before they are written: a text the tables cannot hold is a Failure
// saying why (Values::checkStoredText).
void checkStoredTexts(const GoodsKey &goods);

// A record of the stock table, as the current-record panel shows it and an invoice takes it.
struct StockRecord {
    int id = 0;
    GoodsKey goods;
    double quantity = 0; // Kol; empty reads as 0
    double price = 0;    // as stored, empty reads as 0

    // The current record of the stock list; none when the list is closed or empty.
    static std::optional<StockRecord> current(const RecordSet &stockList);
};
