#pragma once

#include "invoices/InvoiceMessages.h"
#include "stock/InvoiceMode.h"
#include "stock/PanelValues.h"

#include <QString>
#include <QVariant>

class MessageBoxes;
class RecordSets;

// The pending invoice: the lines of the working table Temp, shown by the pending record set Query14.
// Each kind of goods has at most one line. A line taken from the stock list carries the stock
// record's ID; goods entered by hand are numbered from 100000001 upward.
class PendingInvoice {
public:
    static constexpr int handEnteredFrom = 100000000; // IDs from here on name no stock record
    static constexpr int firstHandEnteredId = 100000001;

    PendingInvoice(RecordSets &sets, MessageBoxes &boxes);

    // Closes the pending record set and empties the working table. A failure is thrown before
    // anything else changes.
    void clear();
    // The pending record set is open and shows at least one line.
    bool hasLines() const;
    // Reopens the pending record set on every line of the working table (its filter kept).
    void reopen();

    enum class Added {
        Inserted, // a new line
        Updated,  // the line of the same goods took the new quantity and price
        Declined, // the new price was declined; nothing written
        Refused,  // a quantity check failed; nothing written
    };
    // Adds the goods shown in the panel as a line, or updates the line of the same goods. Reads the
    // stock list's current record to tell goods taken from it from goods entered by hand.
    Added add(InvoiceMode mode, const PanelValues &values);

    // Removes the line the pending record set stands on. With no line, or on any failure, shows
    // "Нет данных для удаления!" in the error box and returns false.
    bool removeCurrent();

    // Leaving the quantity editor: returns true when its value is to be set to 0 (its text is
    // empty). In shipment mode a quantity above the editor's maximum is reported, not corrected.
    bool quantityLeft(InvoiceMode mode, const QString &text, double maxValue);
    // Leaving the price editor: returns true when its value is to be set to 0.
    static bool priceLeft(const QString &text) { return text.trimmed().isEmpty(); }

    // The ID a line of goods entered by hand gets, given the largest ID of the working table.
    static int nextHandEnteredId(const QVariant &largestId);

private:
    int updateLineOf(const PanelValues &values);
    int updateLineById(int id, const PanelValues &values);
    void insertLine(int id, const PanelValues &values);
    int nextHandEnteredId();
    void bindValues(const PanelValues &values);

    RecordSets &m_sets;
    MessageBoxes &m_boxes;
};
