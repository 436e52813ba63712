#pragma once

#include "reports/PeriodSelection.h"

#include <QGroupBox>

class DateEdit;
class QComboBox;
class QDate;
class QFormLayout;
class InvoiceLists;

// The group "Результаты" beside the journal: the period's date fields and the sender and
// recipient boxes that the period reports use. A click on an invoice hands its sender and
// recipient to them.
class ResultsBox : public QGroupBox {
    Q_OBJECT
public:
    ResultsBox(InvoiceLists &invoices, QWidget *parent = nullptr);

    DateEdit *startDate() const { return m_start; }
    DateEdit *endDate() const { return m_end; }
    QComboBox *senderBox() const { return m_sender; }
    QComboBox *recipientBox() const { return m_recipient; }

    // Both date fields show this date.
    void setPeriodDates(const QDate &date);
    // What the fields and boxes hold now, as a period report reads them.
    PeriodChoice periodChoice() const;
    // A row of report buttons at the bottom of the group: a print button and its export button.
    void addButtonRow(const QList<QWidget *> &buttons);

public slots:
    // The sender and recipient of the invoice clicked in the journal.
    void showInvoiceParties(const QString &sender, const QString &recipient);

private:
    DateEdit *m_start;
    DateEdit *m_end;
    QComboBox *m_sender;
    QComboBox *m_recipient;
    QFormLayout *m_layout;
};
