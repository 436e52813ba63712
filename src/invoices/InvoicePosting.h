#pragma once

#include "invoices/InterruptedPosting.h"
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
//
// On a server the stock records a posting changes are locked in the order of their IDs before
// anything is written, so that two workstations wait for each other instead of deadlocking, and a
// write that met another's is tried again. The lines are read before the transaction, and every
// posting carries an id (InterruptedPosting), so that one whose answer was lost is never posted
// twice; once committed, its lines leave the working table.
class InvoicePosting {
public:
    // postingIdFile: where the posting id waits on its way to a server (Places::postingIdFile()).
    InvoicePosting(Database &database, InvoiceLists &invoices, StockLists &stock, const Clock &clock, QString postingIdFile);

    enum class Outcome {
        Refused,       // a check of sender and recipient failed; its message is for a plain box
        Empty,         // no pending line: nothing written
        Posted,        // committed; a message, if any, is for the error box (on a server: the lines
                       // could not leave the working table)
        AlreadyPosted, // on a server: the last posting had been stored although its answer never came;
                       // its lines are cleared and nothing is written; the message is for a plain box
        Failed,        // rolled back, the pending invoice is as it was; its message is for the error box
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

    // The pending lines were discarded (a new mode began, the invoice was closed unposted): on a
    // server, a posting id left for them goes with them.
    void discardInterrupted();

    // After a posting: reopens the stock list, the journal and its lines, moves the journal to its
    // newest invoice, reopens the sender and recipient lists and the four reference lists.
    void refreshAfterPosting();

    // The number of the invoice the last successful posting stored; 0 before any.
    int lastCode() const { return m_lastCode; }

private:
    // The server mode's posting; the sender and recipient are checked, the posting moment taken.
    Verdict postToServer(const QString &sender, const QString &recipient, InvoiceMode mode, const QString &postedAt,
                         const QString &postedOn);

    Database &m_database;
    InvoiceLists &m_invoices;
    StockLists &m_stock;
    const Clock &m_clock;
    InterruptedPosting m_interrupted;
    int m_lastCode = 0;
};
