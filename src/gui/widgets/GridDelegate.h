#pragma once

#include <QCache>
#include <QColor>
#include <QList>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Texts shaped once for painting, by text and font; the least recently used go first. A screen of
// cells painted again (a page shown again, the selection moved) is drawn without shaping anew.
class ShapedTexts {
public:
    // Null for a text of more than one line.
    const QStaticText *of(const QString &text, const QFont &font);

private:
    QCache<QString, QStaticText> m_texts{4096};
    QFont m_keyedFont; // the font of the last text asked for, and its part of the key
    QString m_fontKey;
};

// Paints the cells of a data grid: the owner's per-cell background, the column's value alignment,
// and a tooltip with the whole text where a marked column is too narrow for it.
//
// A cell that shows one line of text that fits is painted exactly as the style paints it, but with
// its text shaped once and kept instead of laid out by the style three times (to size it, to elide
// it, to draw it): that is most of what repainting a grid costs. Other cells, and styles of their own, are left to
// the style.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct ColumnLook {
        QString field; // empty: not a grid column
        Qt::Alignment alignment;
        bool tooltipWhenNarrow = false;
    };
    using BackgroundHook = std::function<std::optional<QColor>(int row, const QString &field)>;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Looks indexed by model column.
    void setColumnLooks(QList<ColumnLook> looks);
    void setBackgroundHook(BackgroundHook hook);
    const BackgroundHook &backgroundHook() const { return m_backgroundHook; }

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
    mutable ShapedTexts m_shaped;
};
