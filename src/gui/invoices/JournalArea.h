#pragma once

#include <QWidget>

class DataGrid;
class MessageBoxes;
class QMenu;
class InvoiceLists;

// The tab "Накладные": the invoice journal DBGridEh10 over Query4 above the lines DBGridEh9 of
// its current invoice (Query5), and a side area at the journal's right where the reports stand.
class JournalArea : public QWidget {
    Q_OBJECT
public:
    JournalArea(InvoiceLists &lists, MessageBoxes &boxes, QWidget *parent = nullptr);

    DataGrid *journalGrid() const { return m_journalGrid; }
    DataGrid *linesGrid() const { return m_linesGrid; }
    // The right side beside the journal, where the group "Результаты" and the report buttons stand.
    QWidget *sideArea() const { return m_side; }

    // Entering the tab: the journal gets the focus and its last invoice becomes current.
    void showLastInvoice();

public slots:
    void applyFilterRow();
    void onJournalCellClicked();

signals:
    // A click on an invoice hands its sender and recipient to the period reports.
    void invoicePartiesChosen(const QString &sender, const QString &recipient);

private:
    InvoiceLists &m_lists;
    MessageBoxes &m_boxes;
    DataGrid *m_journalGrid;
    DataGrid *m_linesGrid;
    QWidget *m_side;
};
