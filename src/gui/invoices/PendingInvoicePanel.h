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
    PendingInvoicePanel(Database &database, InvoiceLists &invoices, StockLists &stock, CurrentRecordPanel &currentRecord,
                        MessageBoxes &boxes, const Clock &clock, QWidget *parent = nullptr);
    ~PendingInvoicePanel() override;

    QLabel *Label18() const { return m_caption; }
    DataGrid *DBGridEh7() const { return m_grid; }
    QLabel *Label11() const { return m_senderLabel; }
    ComboTextEdit *DBLookupComboboxEh5() const { return m_sender; }
    QLabel *Label1() const { return m_recipientLabel; }
    ComboTextEdit *DBLookupComboboxEh1() const { return m_recipient; }
    QToolButton *SpeedButton17() const { return m_receipt; }
    QToolButton *SpeedButton18() const { return m_shipment; }
    QToolButton *SpeedButton19() const { return m_close; }
    QToolButton *SpeedButton20() const { return m_post; }

    // The state as the mode caption records it.
    InvoiceMode mode() const;
    PendingInvoice &lines() { return m_lines; }

public slots:
    void SpeedButton17Click(); // begin receipt mode
    void SpeedButton18Click(); // begin shipment mode
    void SpeedButton19Click(); // close unposted
    void SpeedButton20Click(); // post
    void SpeedButton7Click();  // remove the selected line
    void SpeedButton8Click();  // add the goods of the current-record panel
    // The quantity editor lost the focus, holding this text under this maximum.
    void DBNumberEditEh2Exit(const QString &text, double maxValue);
    // The price editor lost the focus, holding this text.
    void DBNumberEditEh1Exit(const QString &text);
    // The filter row of the pending grid, applied within the pending lines.
    void DBGridEh7ApplyFilter();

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
