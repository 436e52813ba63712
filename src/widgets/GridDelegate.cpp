#include "widgets/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

void GridDelegate::setColumnLooks(QList<ColumnLook> looks)
{
    m_looks = std::move(looks);
}

void GridDelegate::setBackgroundHook(BackgroundHook hook)
{
    m_backgroundHook = std::move(hook);
}

const GridDelegate::ColumnLook *GridDelegate::lookOf(int modelColumn) const
{
    if (modelColumn < 0 || modelColumn >= m_looks.size() || m_looks.at(modelColumn).field.isEmpty())
        return nullptr;
    return &m_looks.at(modelColumn);
}

QString GridDelegate::cellText(const QModelIndex &index, const QLocale &locale) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    return value.isValid() ? displayText(value, locale) : QString();
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const ColumnLook *look = lookOf(index.column());
    if (!look)
        return;
    if (look->alignment) {
        Qt::Alignment alignment = look->alignment;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        option->displayAlignment = alignment;
    }
    if (m_backgroundHook) {
        if (const std::optional<QColor> color = m_backgroundHook(index.row(), look->field))
            option->backgroundBrush = *color;
    }
}

bool GridDelegate::isTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return false;
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The style keeps this margin on both sides of the text (see QCommonStyle's item text drawing).
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return opt.fontMetrics.horizontalAdvance(opt.text) > textRect.width() - 2 * margin;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const ColumnLook *look = lookOf(index.column());
    if (event && event->type() == QEvent::ToolTip && look && look->tooltipWhenNarrow
        && isTextCut(option, index)) {
        QToolTip::showText(event->globalPos(), cellText(index, view->locale()), view->viewport(),
                           option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
