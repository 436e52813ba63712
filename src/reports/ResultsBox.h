#pragma once

#include <QGroupBox>

class QComboBox;
class RecordSets;

// The group "Результаты" beside the journal: the sender and recipient boxes that the period
// reports use. A click on an invoice hands its sender and recipient to them.
class ResultsBox : public QGroupBox {
    Q_OBJECT
public:
    ResultsBox(RecordSets &sets, QWidget *parent = nullptr);

    QComboBox *senderBox() const { return m_sender; }
    QComboBox *recipientBox() const { return m_recipient; }

public slots:
    // The sender and recipient of the invoice clicked in the journal.
    void showInvoiceParties(const QString &sender, const QString &recipient);

private:
    QComboBox *m_sender;
    QComboBox *m_recipient;
};
