#pragma once

#include "invoices/InvoiceMessages.h"
#include "stock/InvoiceMode.h"
#include "stock/PanelValues.h"

#include <QString>
#include <QVariant>

class RecordSet;

// The pending invoice: the lines of the working table Temp, shown by the pending record set Query14.
// Each kind of goods has at most one line. A line taken from the stock list carries the stock
// record's ID; goods entered by hand are numbered from 100000001 upward. Nothing here shows a box:
// what the user is to be told or asked is returned, in the words of InvoiceMessages.
class PendingInvoice {
public:
    static constexpr int handEnteredFrom = 100000000; // IDs from here on name no stock record
    static constexpr int firstHandEnteredId = 100000001;

    // The pending lines' record set and the stock list whose current record a line may be taken from.
    PendingInvoice(RecordSet &pending, const RecordSet &stockList);

    // Closes the pending record set and empties the working table. A failure is thrown before
    // anything else changes.
    void clear();
    // The same for a pending record set of the working table.
    static void clear(RecordSet &pending);
    // The pending record set is open and shows at least one line.
    bool hasLines() const;
    // Reopens the pending record set on every line of the working table (its filter kept).
    void reopen();

    enum class Added {
        Inserted,          // a new line
        Updated,           // the line of the same goods took the new quantity and price
        Declined,          // the new price was declined; nothing written
        Refused,           // a quantity check failed; nothing written: InvoiceMessages::checkQuantity() is told
        NewPriceToConfirm, // nothing written yet: InvoiceMessages::newPriceQuestion() is asked (Yes, No)
                           // and add called again with the answer
    };
    // The user's answer to the question of the new price.
    enum class NewPrice { NotAsked, Accepted, Declined };
    // Adds the goods shown in the panel as a line, or updates the line of the same goods. Reads the
    // stock list's current record to tell goods taken from it from goods entered by hand; goods
    // taken from it at another price than the record's need the user's answer first.
    Added add(InvoiceMode mode, const PanelValues &values, NewPrice answer = NewPrice::NotAsked);

    // Removes the line the pending record set stands on. With no line, or on any failure, returns
    // the message for the error box, "Нет данных для удаления!" (with the cause below); empty
    // when the line was removed.
    QString removeCurrent();

    // Leaving the quantity editor: whether its value is to be set to 0 (its text is empty), and
    // whether InvoiceMessages::quantityExceeded() is told: in shipment mode a quantity above the
    // editor's maximum is reported, not corrected.
    struct QuantityLeft {
        bool setToZero = false;
        bool exceeded = false;
    };
    static QuantityLeft quantityLeft(InvoiceMode mode, const QString &text, double maxValue);
    // Leaving the price editor: returns true when its value is to be set to 0.
    static bool priceLeft(const QString &text) { return text.trimmed().isEmpty(); }

    // The ID a line of goods entered by hand gets, given the largest ID of the working table.
    static int nextHandEnteredId(const QVariant &largestId);

private:
    int updateLineOf(const PanelValues &values);
    int updateLineById(int id, const PanelValues &values);
    void insertLine(int id, const PanelValues &values);
    int nextHandEnteredId();

    RecordSet &m_pending;
    const RecordSet &m_stockList;
};
