#pragma once

#include "stock/StockLists.h"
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
        // The pending invoice belongs to this workstation: its working table stays a local file.
        pending.setOnWorkingTable(true);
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
    void close()
    {
        for (RecordSet *set : all())
            set->close();
    }
};

// The lists of the stock and of the invoices as the program opens them at start-up, in this order:
// the stock list, the journal, its lines, the senders, the recipients, then the four reference
// lists. Each stands on its first row. The pending lines wait for an invoice to begin.
inline void openLists(StockLists &stock, InvoiceLists &invoices)
{
    for (RecordSet *set : {&stock.list, &invoices.journal, &invoices.lines, &invoices.senders, &invoices.recipients})
        set->open();
    for (RecordSet *set : stock.referenceLists())
        set->open();
}

// What the refresh button reopens, in its order: the stock list, the senders, the recipients, the
// reference lists, the journal and its lines (which follow the journal's current invoice). The
// pending lines are left as they are.
inline void refreshLists(StockLists &stock, InvoiceLists &invoices)
{
    for (RecordSet *set : {&stock.list, &invoices.senders, &invoices.recipients})
        set->refresh();
    stock.refreshReferenceLists();
    invoices.journal.refresh();
}
