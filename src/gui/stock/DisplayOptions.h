#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class DataGrid;
class QCheckBox;
class QWidget;

// The display options of the grids on the tab "Настройки": which columns of the stock list show,
// automatic column widths, row colours, the frozen leading columns and the totals row.
// Each option takes effect when its box is clicked; the pending grid and the backup view follow
// the width and totals options from the moment they are added.
class DisplayOptions : public QObject {
    Q_OBJECT
public:
    // The column boxes go into columnsArea, the grid options into optionsArea.
    DisplayOptions(DataGrid &stockGrid, QWidget *columnsArea, QWidget *optionsArea, QObject *parent = nullptr);

    // The grid follows the width and totals options from now on, starting with their present state.
    void addSharedGrid(DataGrid *grid);
    QCheckBox *box(const QString &objectName) const;

    // The background of a stock list cell while rows are coloured by position.
    static QColor rowColor(int row);

public slots:
    void applyAutoFitWidths();
    void applyRowColours();
    void applyFrozenColumns();
    void applyTotalsRow();

private:
    void columnBoxClick(QCheckBox *box, const QString &field);
    QList<DataGrid *> widthAndFooterGrids() const;

    DataGrid &m_stockGrid;
    QList<QPointer<DataGrid>> m_sharedGrids;
    QList<QCheckBox *> m_boxes;
};
