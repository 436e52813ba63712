#pragma once

#include <QIdentityProxyModel>

class GridColumns;

// The owner's model as a data grid's views show it: the same rows and cells, and the grid's titles
// as the column headers, so that assistive technology reads a column by the title on the screen.
// The field names are read from the owner's model itself.
class GridTitledModel : public QIdentityProxyModel {
public:
    GridTitledModel(const GridColumns &columns, QObject *parent);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The columns' titles have changed: the views read them again.
    void titlesChanged();

private:
    const GridColumns &m_columns;
};
