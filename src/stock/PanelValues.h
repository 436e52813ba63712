#pragma once

#include "stock/StockRecord.h"

#include <QString>

// What the current-record panel holds when a line is added to the pending invoice: the six
// texts, the quantity editor's text, value and maximum, and the price editor's text and value.
// A text that holds no number counts as empty.
struct PanelValues {
    GoodsKey goods;
    QString quantityText;
    double quantity = 0;
    double quantityMax = 0;
    QString priceText;
    double price = 0;
};
