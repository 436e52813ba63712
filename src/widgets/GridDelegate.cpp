/*
 * Draws grid cells from one prepared style option: initStyleOption() puts the column's alignment
 * and the owner's background over what the base class fills in, and paint() and isTextCut() both
 * work on a copy prepared that way. paint() offers the cell to paintPlainLine(), which either
 * paints it whole or touches nothing and returns false, leaving it to the style. helpEvent() uses
 * the same measurements to decide whether a tooltip with the full text is due. A column for which
 * lookOf() finds no look keeps the plain behaviour of the base class.
 */
#include "widgets/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <cstring>

namespace {

// Styles that draw an item view cell with QCommonStyle's own code, which paintPlainLine() follows.
bool drawsCellsAsCommonStyle(const QStyle *style)
{
    // The class name is compared, not the inheritance, so a derived style with a meta-object of
    // its own does not match and draws its cells itself.
    const char *name = style->metaObject()->className();
    for (const char *known : {"QFusionStyle", "QWindowsStyle", "QCommonStyle"}) {
        if (std::strcmp(name, known) == 0)
            return true;
    }
    return false;
}

// Paints the cell as QCommonStyle's CE_ItemViewItem does when its text is one line that fits: the
// background, the text where the style puts it, then the focus frame. Returns false, painting
// nothing, for any other cell.
bool paintPlainLine(QPainter *painter, const QStyleOptionViewItem &option, const QStyle *style)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures others =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (option.text.isEmpty() || (option.features & others) || !option.showDecorationSelected
        || (option.state & QStyle::State_Editing)
        || (option.decorationPosition != QStyleOptionViewItem::Left
            && option.decorationPosition != QStyleOptionViewItem::Right)
        || !drawsCellsAsCommonStyle(style))
        return false;
    const QWidget *widget = option.widget;

    // The background and selection, without the text and the focus frame.
    QStyleOptionViewItem background = option;
    // The focus frame has to lie over the text, so it is held back here and drawn last. An option
    // without text also spares the style from measuring it for the rectangle below.
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    background.state &= ~QStyle::State_HasFocus;
    const QRect display = style->subElementRect(QStyle::SE_ItemViewItemText, &background, widget);

    // With a focus margin of 2 this gives 3 on each side, so a 100 pixel display rectangle leaves
    // 94 for the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = display.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    // ManualWrap breaks at line separators alone, never for lack of width, so the width needs its
    // own check below.
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    // A second valid line means the text holds a line break; such a cell goes to the style.
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.naturalTextWidth() > textRect.width())
        return false;
    // Just the top of this rectangle is used, since the layout has already aligned the line
    // horizontally. A 16 pixel line centred in a 20 pixel rectangle starts 2 pixels down.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    if (line.height() + placed.top() <= textRect.top())
        return false;

    // Painting starts here, so no return of false may follow: the style would draw the cell a
    // second time.
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    painter->setClipRect(option.rect);
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = display;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // Unlike the text colour, the frame's colours do not turn to the Inactive group when the
        // window loses activation.
        const QPalette::ColorGroup focusGroup =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            focusGroup, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return true;
}

} // namespace

void GridDelegate::setColumnLooks(QList<ColumnLook> looks)
{
    m_looks = std::move(looks);
}

void GridDelegate::setBackgroundHook(BackgroundHook hook)
{
    m_backgroundHook = std::move(hook);
}

// The pointer leads into m_looks and is good until the next setColumnLooks(). The range check also
// covers the column -1 of an invalid index.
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

// The base class must run first, because it fills in the model's own alignment and brush. An unset
// alignment, or a hook that returns no colour, leaves those in place.
void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const ColumnLook *look = lookOf(index.column());
    if (!look)
        return;
    if (look->alignment) {
        Qt::Alignment alignment = look->alignment;
        // A look may name just the horizontal side: AlignRight becomes AlignRight with
        // AlignVCenter.
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        option->displayAlignment = alignment;
    }
    if (m_backgroundHook) {
        if (const std::optional<QColor> color = m_backgroundHook(index.row(), look->field))
            option->backgroundBrush = *color;
    }
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    if (!paintPlainLine(painter, opt, style))
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

// Compares the unwrapped width of the text with the room between the margins: with 94 pixels left,
// a text of 95 is cut and one of 94 is not.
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
        // Passing the cell's rectangle makes the tooltip go away once the mouse leaves the cell.
        // Cells not handled here fall through to the base class, which shows the model's own
        // tooltip.
        QToolTip::showText(event->globalPos(), cellText(index, view->locale()), view->viewport(),
                           option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
