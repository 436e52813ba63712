#pragma once

#include <QWidget>

class QSplitter;
class QTableView;
class RecordSet;
class RecordSetModel;

// The tab "Накладные": the invoice journal over Query4 above the lines of its current invoice (Query5).
class JournalArea : public QWidget {
    Q_OBJECT
public:
    JournalArea(RecordSet &journal, RecordSet &lines, QWidget *parent = nullptr);

    QTableView *journalGrid() const { return m_journalGrid; }
    QTableView *linesGrid() const { return m_linesGrid; }

    // Entering the tab: the journal gets the focus and its last invoice becomes current.
    void showLastInvoice();

private:
    void followRecordSet();

    RecordSet &m_journal;
    RecordSet &m_lines;
    QTableView *m_journalGrid;
    QTableView *m_linesGrid;
};
