#pragma once

#include <QWidget>

class DataGrid;
class MessageBoxes;
class QCheckBox;
class RecordSetModel;
class StockLists;

// The stock list of the tab "Склад": the grid DBGridEh1 over Query1 with its filter row, title
// sorting and totals, and the check box that hides sold-out goods.
class StockListArea : public QWidget {
    Q_OBJECT
public:
    StockListArea(StockLists &lists, MessageBoxes &boxes, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QCheckBox *zeroCheckBox() const { return m_zeroBox; }

public slots:
    void applyHideSoldOut();
    // The filter row's cells, applied as the conjunction of the non-empty ones.
    void applyFilterRow();

private:
    void updateTotals();

    StockLists &m_lists;
    MessageBoxes &m_boxes;
    RecordSetModel *m_model;
    DataGrid *m_grid;
    QCheckBox *m_zeroBox;
};
