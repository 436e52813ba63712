#pragma once

#include <QWidget>

class DataGrid;
class MessageBoxes;
class QMenu;
class RecordSets;
class ResultsBox;

// The tab "Накладные": the invoice journal DBGridEh10 over Query4 above the lines DBGridEh9 of
// its current invoice (Query5), and the group "Результаты" at the journal's right.
class JournalArea : public QWidget {
    Q_OBJECT
public:
    JournalArea(RecordSets &sets, MessageBoxes &boxes, QWidget *parent = nullptr);

    DataGrid *journalGrid() const { return m_journalGrid; }
    DataGrid *linesGrid() const { return m_linesGrid; }
    ResultsBox *results() const { return m_results; }
    // The right side beside the journal, where the report buttons stand.
    QWidget *sideArea() const { return m_side; }

    // Entering the tab: the journal gets the focus and its last invoice becomes current.
    void showLastInvoice();

public slots:
    void DBGridEh10ApplyFilter();
    void DBGridEh10CellClick();

private:
    RecordSets &m_sets;
    MessageBoxes &m_boxes;
    DataGrid *m_journalGrid;
    DataGrid *m_linesGrid;
    ResultsBox *m_results;
    QWidget *m_side;
};
