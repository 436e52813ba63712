#pragma once

#include "gui/widgets/GridRoles.h"

#include <QAbstractTableModel>
#include <QString>

#include <algorithm>

// A one-column model ("Name") that reports only the rows loaded so far and loads `page` more on
// each fetchMore(), as a lazily read list does. Row k shows "Строка k".
class PagedModel : public QAbstractTableModel {
public:
    PagedModel(int total, int page) : m_total(total), m_page(page), m_loaded(std::min(page, total)) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_loaded; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Строка %1").arg(index.row())) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == GridRoles::FieldNameRole ? QVariant("Name") : QVariant();
    }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_loaded < m_total; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || m_loaded >= m_total)
            return;
        const int more = std::min(m_page, m_total - m_loaded);
        beginInsertRows({}, m_loaded, m_loaded + more - 1);
        m_loaded += more;
        endInsertRows();
    }

private:
    int m_total;
    int m_page;
    int m_loaded;
};
