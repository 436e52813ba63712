#pragma once

#include "gui/widgets/GridBand.h"
#include "gui/widgets/GridColumns.h"

// The footer row of a data grid, under the cells: a cell under each column that shows the
// column's static text, the sum the owner sets, or nothing. Each cell is named by its column and
// gives what it shows as its description, so that a screen reader reads the figure with the column.
class GridFooter : public GridBand {
    Q_OBJECT

public:
    explicit GridFooter(QWidget *grid);

    // New cells for new columns, the static texts shown.
    void setColumns(const QList<GridColumnSpec> &setups);

    // 0 or 1 rows; with none the footer is hidden.
    void setRowCount(int count);
    int rowCount() const { return m_rows; }
    // Ignored for a column without a Sum footer.
    void setSum(int column, const QString &value);
    QString text(int column) const;

    // Room for two lines when a visible column wraps its footer text, for one otherwise; shown
    // when it has a row.
    void updateHeight(const GridColumns &columns);

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<bool> m_sums; // by column: whether it shows a sum
    int m_rows = 0;
};
