#pragma once

#include <QWidget>

class QTableView;
class RecordSet;
class RecordSetModel;

// The main area of the tab "Склад": the stock list over Query1.
class StockListArea : public QWidget {
    Q_OBJECT
public:
    StockListArea(RecordSet &stockList, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }

private:
    RecordSet &m_stockList;
    RecordSetModel *m_model;
    QTableView *m_grid;
};
