#pragma once

#include "storage/RecordSet.h"

class Database;

// The named record sets of the main window with their statements at design time.
class RecordSets {
public:
    explicit RecordSets(Database &database);
    RecordSets(const RecordSets &) = delete;
    RecordSets &operator=(const RecordSets &) = delete;

    RecordSet Query1;  // the stock list
    RecordSet Query2;  // the backup view
    RecordSet Query3;  // scratch
    RecordSet Query4;  // the invoice journal, master of Query5
    RecordSet Query5;  // the lines of the journal's current invoice
    RecordSet Query6;  // the senders
    RecordSet Query7;  // the recipients
    RecordSet Query8;  // the categories
    RecordSet Query9;  // scratch
    RecordSet Query10; // the sections
    RecordSet Query12; // the makers
    RecordSet Query13; // the countries
    RecordSet Query14; // the pending invoice
    RecordSet Query15; // scratch, the retention purge

    // Opens Query1, Query4, Query5, Query6, Query7, Query8, Query10, Query12, Query13, in this order.
    void openAtStartUp();
    // Closes and reopens every list the refresh button refreshes, in its order; each stands on its
    // first row afterwards. The pending invoice and the backup view are left as they are.
    void refreshAll();
    // The category, section, maker and country lists, reopened after their rows may have changed.
    void refreshReferenceLists();
    void closeAll();
};
