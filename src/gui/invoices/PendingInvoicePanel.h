#pragma once

#include "invoices/InvoiceMessages.h"
#include "invoices/InvoicePosting.h"
#include "invoices/PendingInvoice.h"
#include "stock/InvoiceMode.h"

#include <QWidget>

class Clock;
class ComboTextEdit;
class CurrentRecordPanel;
class DataGrid;
class Database;
class MessageBoxes;
class QLabel;
class QToolButton;
class RecordSetModel;
class InvoiceLists;
class StockLists;

// The pending invoice in the right-hand panel of the tab "Склад": the mode caption Label18, the
// pending grid DBGridEh7 over Query14, the sender and recipient fields and the buttons that begin a
// receipt or a shipment, close it unposted or post it. Lines are added and removed with the add and
// remove buttons of the current-record panel, whose quantity and price editors it also checks.
class PendingInvoicePanel : public QWidget {
    Q_OBJECT
public:
    // postingIdFile: where a posting to a server keeps its id (Places::postingIdFile()).
    PendingInvoicePanel(Database &database, InvoiceLists &invoices, StockLists &stock, CurrentRecordPanel &currentRecord,
                        MessageBoxes &boxes, const Clock &clock, const QString &postingIdFile, QWidget *parent = nullptr);
    ~PendingInvoicePanel() override;

    QLabel *modeCaption() const { return m_caption; }
    DataGrid *pendingGrid() const { return m_grid; }
    QLabel *senderLabel() const { return m_senderLabel; }
    ComboTextEdit *senderEdit() const { return m_sender; }
    QLabel *recipientLabel() const { return m_recipientLabel; }
    ComboTextEdit *recipientEdit() const { return m_recipient; }
    QToolButton *receiptButton() const { return m_receipt; }
    QToolButton *shipmentButton() const { return m_shipment; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *postButton() const { return m_post; }

    // The state as the mode caption records it.
    InvoiceMode mode() const;
    PendingInvoice &lines() { return m_lines; }

public slots:
    void beginReceipt();
    void beginShipment();
    void closeUnposted();
    void postInvoice();
    void removeLine(); // the selected line
    void addLine();    // the goods of the current-record panel
    // The quantity editor lost the focus, holding this text under this maximum.
    void onQuantityExited(const QString &text, double maxValue);
    // The price editor lost the focus, holding this text.
    void onPriceExited(const QString &text);
    // The filter row of the pending grid, applied within the pending lines.
    void applyFilterRow();

signals:
    // A posting was committed and the lists reopened.
    void posted();

private:
    void beginMode(InvoiceMode mode);
    void showMode(bool on);
    void updateTotals();

    InvoiceLists &m_invoices;
    CurrentRecordPanel &m_currentRecord;
    MessageBoxes &m_boxes;
    PendingInvoice m_lines;
    InvoicePosting m_posting;

    RecordSetModel *m_model;
    RecordSetModel *m_senders;
    RecordSetModel *m_recipients;
    QLabel *m_caption;
    DataGrid *m_grid;
    QLabel *m_senderLabel;
    ComboTextEdit *m_sender;
    QLabel *m_recipientLabel;
    ComboTextEdit *m_recipient;
    QToolButton *m_receipt;
    QToolButton *m_shipment;
    QToolButton *m_close;
    QToolButton *m_post;
};
