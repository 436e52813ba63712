#pragma once

#include "storage/Database.h"

#include <functional>

// A change of the stock table made by one statement (a write-back, a rename); change returns the
// rows it changed, and so does this. In the folder mode it runs as it is: the engine makes the one
// statement whole and locks the stock table file alone. On a server it runs in a writing
// transaction that also stamps the day of the table's last change, which names the daily copy,
// when a row changed; a write that meets another workstation's is tried again.
inline int changeStockTable(Database &database, const std::function<int()> &change)
{
    if (!database.isServer())
        return change();
    int changed = 0;
    database.write([&] {
        changed = change();
        if (changed > 0)
            database.stockTableChanged();
    });
    return changed;
}
