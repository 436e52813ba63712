#pragma once

#include "invoices/InvoiceMessages.h"
#include "stock/InvoiceMode.h"

#include <QString>

class Clock;
class Database;
class InvoiceLists;
class StockLists;

// Posting the pending invoice: after the sender and recipient checks, one writing transaction
// stores the invoice header, changes the stock record of every pending line and stores an invoice
// line for each. Either all of it is committed or none of it.
class InvoicePosting {
public:
    InvoicePosting(Database &database, InvoiceLists &invoices, StockLists &stock, const Clock &clock);

    enum class Outcome {
        Refused, // a check of sender and recipient failed; its message is for a plain box
        Empty,   // no pending line: nothing written
        Posted,  // committed
        Failed,  // rolled back, the pending invoice is as it was; its message is for the error box
    };
    // What a posting came to and what the user is to be told of it: no message when it was
    // posted or had nothing to post.
    struct Verdict {
        Outcome outcome = Outcome::Empty;
        QString message;
    };

    // Posts the lines the pending record set shows (a filter of the pending grid leaves the lines it
    // hides unposted), with their total as the invoice total, as a receipt in receipt mode and as a
    // shipment otherwise. The pending invoice itself is not changed; nothing is shown.
    Verdict post(const QString &sender, const QString &recipient, InvoiceMode mode);

    // After a posting: reopens the stock list, the journal and its lines, moves the journal to its
    // newest invoice, reopens the sender and recipient lists and the four reference lists.
    void refreshAfterPosting();

    // The number of the invoice the last successful posting stored; 0 before any.
    int lastCode() const { return m_lastCode; }

private:
    Database &m_database;
    InvoiceLists &m_invoices;
    StockLists &m_stock;
    const Clock &m_clock;
    int m_lastCode = 0;
};
