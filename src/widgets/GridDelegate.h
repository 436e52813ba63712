#pragma once

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Paints the cells of a data grid: the owner's per-cell background, the column's value alignment,
// and a tooltip with the whole text where a marked column is too narrow for it.
//
// A cell that shows one line of text that fits is painted exactly as the style paints it, but with
// its text laid out once instead of the style's three times (to size it, to elide it, to draw it):
// that is most of what repainting a grid costs. Other cells, and styles of their own, are left to
// the style.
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
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const ColumnLook *lookOf(int modelColumn) const;

    QList<ColumnLook> m_looks;
    BackgroundHook m_backgroundHook;
};
