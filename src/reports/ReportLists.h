#pragma once

#include "storage/RecordSet.h"

// The record set the reports of a period read into: the invoices of the period, or the goods they
// moved. The printed reports show it in the journal's grids for a while; the exports fill a
// workbook from it. It keeps its name for messages.
class ReportLists {
public:
    explicit ReportLists(Database &database) : period(database, QStringLiteral("Query3")) {}
    ReportLists(const ReportLists &) = delete;
    ReportLists &operator=(const ReportLists &) = delete;

    RecordSet period; // "Query3"
};
