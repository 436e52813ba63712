#pragma once

#include "storage/RecordSet.h"

#include <array>

// The record sets of the invoices: the journal of invoice headers, the lines of its current
// invoice, the senders and recipients the invoices name, and the lines of the pending invoice in
// the working table. Each keeps its name for messages.
class InvoiceLists {
public:
    explicit InvoiceLists(Database &database)
        : journal(database, QStringLiteral("Query4")), lines(database, QStringLiteral("Query5")),
          senders(database, QStringLiteral("Query6")), recipients(database, QStringLiteral("Query7")),
          pending(database, QStringLiteral("Query14"))
    {
        // The tables' keys break the ties of a sort.
        journal.setKeyField(QStringLiteral("Code"));
        lines.setKeyField(QStringLiteral("ID"));
        pending.setKeyField(QStringLiteral("ID"));
        journal.setStatement(QStringLiteral("Select * from Invoice1"));
        lines.setStatement(QStringLiteral("Select * from Invoice2  Where Sootv=:Code"));
        lines.setCalculatedSumma(true);
        lines.setMaster(&journal, QStringLiteral("Code"), QStringLiteral("Code"));
        senders.setStatement(QStringLiteral("Select distinct Sender from Invoice1"));
        recipients.setStatement(QStringLiteral("Select distinct Recipien from Invoice1"));
        pending.setCalculatedSumma(true);
    }
    InvoiceLists(const InvoiceLists &) = delete;
    InvoiceLists &operator=(const InvoiceLists &) = delete;

    RecordSet journal;    // "Query4": the invoice headers, master of the lines
    RecordSet lines;      // "Query5": the lines of the journal's current invoice
    RecordSet senders;    // "Query6"
    RecordSet recipients; // "Query7"
    RecordSet pending;    // "Query14": the pending invoice's lines, opened when an invoice begins

    std::array<RecordSet *, 5> all() { return {&journal, &lines, &senders, &recipients, &pending}; }
};
