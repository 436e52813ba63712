#pragma once

// What the export tests share: the invoices of the period they export, and the main window made
// ready to export through a spreadsheet application of the test's choice.

#include "TestProgramFolder.h"
#include "gui/app/MainWindow.h"
#include "gui/reports/ResultsBox.h"
#include "gui/reports/SpreadsheetExports.h"

#include <QDate>

// Two invoices on 10.03.2004, one at 14:30 and one at midnight, with a line each; the first line
// has a fractional quantity and a price whose amount rounds.
inline void addPeriodInvoices(const TestProgramFolder &folder)
{
    const int first =
        folder.addHeader(QStringLiteral("2004-03-10 14:30:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1234.5);
    folder.addLine(first, QStringLiteral("Чай"), QStringLiteral("Зелёный"), 2.5, 0.3333);
    const int second =
        folder.addHeader(QStringLiteral("2004-03-10 00:00:00"), QStringLiteral("База"), QStringLiteral("Киоск"), 10);
    folder.addLine(second, QStringLiteral("Кофе"), QStringLiteral("Молотый"), 1, 10);
}

// One invoice at 14:30 of 10.03.2004 from "Склад" to "Магазин" with two lines: 2.5 of "Чай" at
// 0.3334 (0.8335 in all) and 1 of "Кофе" at 10. Returns its number.
inline int addInvoiceOfTwoLines(const TestProgramFolder &folder)
{
    const int code =
        folder.addHeader(QStringLiteral("2004-03-10 14:30:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10.83);
    folder.addLine(code, QStringLiteral("Чай"), QStringLiteral("Зелёный"), 2.5, 0.3334);
    folder.addLine(code, QStringLiteral("Кофе"), QStringLiteral("Молотый"), 1, 10);
    return code;
}

// The exports go to these applications, over the period of 10.03.2004 for every sender and
// recipient (the boxes show the first of each once their lists fill).
inline void prepareExports(MainWindow &window, SpreadsheetApplications &applications)
{
    window.spreadsheetExports()->setApplications(applications);
    window.results()->setPeriodDates(QDate(2004, 3, 10));
    window.results()->showInvoiceParties(QString(), QString());
}
