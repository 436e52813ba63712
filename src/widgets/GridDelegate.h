#pragma once

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Paints the cells of a data grid: the owner's per-cell background, the column's value alignment,
// and a tooltip with the whole text where a marked column is too narrow for it.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct ColumnLook
    {
        QString field; // empty: not a grid column
        Qt::Alignment alignment;
        bool tooltipWhenNarrow = false;
    };
    using BackgroundHook = std::function<std::optional<QColor>(int row, const QString &field)>;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Looks indexed by model column.
    void setColumnLooks(QList<ColumnLook> looks);
    void setBackgroundHook(BackgroundHook hook);

    // The text the cell shows, as painted.
    QString cellText(const QModelIndex &index, const QLocale &locale) const;
    // Whether the cell's text is wider than the room the style leaves for it.
    bool isTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const ColumnLook *lookOf(int modelColumn) const;

    QList<ColumnLook> m_looks;
    BackgroundHook m_backgroundHook;
};
