#pragma once

#include "stock/StockRecord.h"

#include <QString>
#include <QVariant>

#include <optional>

class Database;

// The rules of the current-record panel, apart from its widgets.
namespace CurrentRecordRules {

// How the quantity editor is limited.
struct QuantityLimits {
    std::optional<double> minValue; // left as it is when empty
    double maxValue = 0.0;
    bool readOnly = true;
};
// At creation: read-only, 0 to 1000000.
QuantityLimits startUp();
// Free entry: read-only, 0 to 100000000.
QuantityLimits freeEntry();
// Shipment: at most the stock quantity; editable unless that quantity is 0, in which case the
// editor is read-only with the maximum 0 and its minimum is left alone.
QuantityLimits shipment(double stockQuantity);

// The one statement that writes the edited fields back: the six texts and the price, for the
// record with the given ID. Kol and Data are never written.
QString writeBackStatement();
// What the write-back writes: the texts as they are, the price as currency (four places).
struct WriteBack {
    GoodsKey goods;
    double price = 0.0;
};
// Runs the write-back on the connection; returns the number of rows changed. A text the tables
// cannot hold is a Failure, and nothing is written. On a server the change stamps the day of the
// stock table's last change.
int writeBack(Database &database, const QVariant &id, const WriteBack &values);

} // namespace CurrentRecordRules
