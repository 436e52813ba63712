#pragma once

#include "backups/BackupLists.h"
#include "invoices/InvoiceLists.h"
#include "reports/ReportLists.h"
#include "stock/StockLists.h"

// The record sets of the subsystems on one connection, opened and closed as the main window does
// at start-up and shutdown, for the tests of a subsystem without the window.
struct ProgramLists {
    explicit ProgramLists(Database &database) : stock(database), invoices(database), reports(database), backups(database) {}

    void openAtStartUp() { openLists(stock, invoices); }
    void closeAll()
    {
        stock.close();
        invoices.close();
        reports.period.close();
        backups.view.close();
    }

    StockLists stock;
    InvoiceLists invoices;
    ReportLists reports;
    BackupLists backups;
};
