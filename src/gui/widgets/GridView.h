#pragma once

#include <QList>
#include <QTableView>

class GridHeader;

// A table view of the data grid: read-only cells, whole-row single selection, a GridHeader.
// The main view also knows the area covered by the frozen overlay, so that moving to a cell
// never leaves it hidden under the overlay.
class GridView : public QTableView {
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);

    GridHeader *gridHeader() const { return m_header; }

    // Model columns shown by the overlay, and the overlay's width over the viewport's left edge.
    void setFrozenArea(QList<int> modelColumns, int width);

    // Scroll horizontally so that the model column is fully visible beside the frozen area.
    void ensureColumnVisible(int modelColumn);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    // After the view has placed its headers and viewport.
    void geometriesUpdated();
    // A context menu is asked for over the cells, at this global position.
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void updateGeometries() override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    GridHeader *m_header;
    QList<int> m_frozenColumns;
    int m_frozenWidth = 0;
};
