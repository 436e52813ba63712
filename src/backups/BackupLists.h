#pragma once

#include "storage/RecordSet.h"

// The record set of the backup browser: the stock table of the copy chosen, with the stock list's
// columns. It keeps its name for messages.
class BackupLists {
public:
    explicit BackupLists(Database &database) : view(database, QStringLiteral("Query2"))
    {
        // The table's key breaks the ties of a sort.
        view.setKeyField(QStringLiteral("ID"));
        view.setCalculatedSumma(true);
    }
    BackupLists(const BackupLists &) = delete;
    BackupLists &operator=(const BackupLists &) = delete;

    RecordSet view; // "Query2": read on a connection of the browser's own while a copy is shown
};
