/*
 * Paints grid cells with the looks of their column and row, taking a shorter way for one line of
 * text that fits. paint() completes the option through initStyleOption(), tries paintPlainLine()
 * and falls back on the style's own drawing when that returns false. Shaped texts are kept in one
 * cache for all the cells of the delegate. Looks are found by model column, and helpEvent()
 * measures a cell with the same option and margins to decide on a tooltip.
 */
#include "gui/widgets/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QtMath>

#include <cstring>
#include <memory>

const QStaticText *ShapedTexts::of(const QString &text, const QFont &font)
{
    // One line only: a text with a line break is the style's to lay out.
    if (text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator))
        return nullptr;
    // The font's part of the key is rebuilt only when the font changes. The empty check covers the
    // first call, when the font asked for may equal the default one. The zero character keeps the
    // font's part and the text apart in the joined key.
    if (m_keyedFont != font || m_fontKey.isEmpty()) {
        m_keyedFont = font;
        m_fontKey = font.key() + QChar(0);
    }
    const QString key = m_fontKey + text;
    if (QStaticText *known = m_texts.object(key))
        return known;
    auto made = std::make_unique<QStaticText>(text);
    // Without this a text such as <b>x</b> could be taken for rich text and lose its tags.
    made->setTextFormat(Qt::PlainText);
    made->setPerformanceHint(QStaticText::AggressiveCaching);
    made->prepare(QTransform(), font);
    // The cache owns the text once it is inserted. Each entry costs 1, so a new one is never too
    // large to be kept, but a later insertion may delete it: use the returned pointer before
    // asking for another text.
    QStaticText *kept = made.get();
    m_texts.insert(key, made.release());
    return kept;
}

namespace {

// Styles that draw an item view cell with QCommonStyle's own code, which paintPlainLine() follows.
bool drawsCellsAsCommonStyle(const QStyle *style)
{
    // The exact class name is compared, so a derived or wrapping style with a meta-object of its
    // own is not matched and draws its cells itself.
    const char *name = style->metaObject()->className();
    for (const char *known : {"QFusionStyle", "QWindowsStyle", "QCommonStyle"}) {
        if (std::strcmp(name, known) == 0)
            return true;
    }
    return false;
}

// Paints the cell as QCommonStyle's CE_ItemViewItem does when its text is one line that fits: the
// background, the text where the style puts it, then the focus frame. Returns false, painting
// nothing, for any other cell. The text comes shaped from the cache, so a screen painted again
// (a page shown again, a row selected) does not shape its texts again.
bool paintPlainLine(QPainter *painter, const QStyleOptionViewItem &option, const QStyle *style, ShapedTexts &shaped)
{
    constexpr QStyleOptionViewItem::ViewItemFeatures others =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // Every check that returns false must stay ahead of the first call on the painter, or paint()
    // would draw the cell a second time over a half-painted one.
    if (option.text.isEmpty() || (option.features & others) || !option.showDecorationSelected
        || (option.state & QStyle::State_Editing)
        || (option.decorationPosition != QStyleOptionViewItem::Left && option.decorationPosition != QStyleOptionViewItem::Right)
        || !drawsCellsAsCommonStyle(style))
        return false;
    const QWidget *widget = option.widget;

    // The background and selection, without the text and the focus frame.
    QStyleOptionViewItem background = option;
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    background.state &= ~QStyle::State_HasFocus;
    const QRect display = style->subElementRect(QStyle::SE_ItemViewItemText, &background, widget);

    // With a focus margin of 2 this is 3 pixels on each side, leaving 94 of 100 for the text.
    // isTextCut() counts the same way.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = display.adjusted(margin, 0, -margin, 0);
    const QStaticText *text = shaped.of(option.text, option.font);
    if (!text)
        return false;
    const QSizeF size = text->size();
    // A text that is too wide has to be elided, which is left to the style.
    if (size.width() > textRect.width())
        return false;
    const Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    // Only the top of this rectangle is used. It spans the full width, and the horizontal place is
    // worked out below from the unrounded text width.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             QSize(textRect.width(), qCeil(size.height())), textRect);
    if (size.height() + placed.top() <= textRect.top())
        return false;
    // For a text 40 wide in a room of 100 that starts at 10, x is 10 at the left, 70 at the right
    // and 40 in the centre. The alignment tested is the visual one, already mirrored for
    // right-to-left layouts.
    qreal x = textRect.x();
    if (alignment & Qt::AlignRight)
        x += textRect.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x += (textRect.width() - size.width()) / 2;

    // What CE_ItemViewItem draws of a cell with no text, check box, icon or focus: its panel.
    painter->save();
    painter->setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    painter->restore();

    painter->save();
    painter->setClipRect(option.rect);
    // Disabled wins over inactive: the window's activity matters only for an enabled cell.
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(
        option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // Static text is placed by its top left corner, not by its baseline, so the aligned top is
    // used as it is.
    painter->drawStaticText(QPointF(x, placed.top()), *text);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = display;
        // Some styles draw the focus frame only when the focus is marked as moved by keyboard, so
        // the mark is set here.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            option.palette.color(focusGroup, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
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

const GridDelegate::ColumnLook *GridDelegate::lookOf(int modelColumn) const
{
    // The range check allows for looks not set yet or fewer looks than model columns.
    if (modelColumn < 0 || modelColumn >= m_looks.size() || m_looks.at(modelColumn).field.isEmpty())
        return nullptr;
    return &m_looks.at(modelColumn);
}

QString GridDelegate::cellText(const QModelIndex &index, const QLocale &locale) const
{
    // Going through displayText() gives a number or date the format it has in the cell, so a
    // tooltip matches it.
    const QVariant value = index.data(Qt::DisplayRole);
    return value.isValid() ? displayText(value, locale) : QString();
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base class fills the option from the model first; the column's look then overrides it.
    // In the other order the model's values would win.
    QStyledItemDelegate::initStyleOption(option, index);
    const ColumnLook *look = lookOf(index.column());
    if (!look)
        return;
    if (look->alignment) {
        // An owner may give just the horizontal part: AlignRight alone becomes AlignRight with
        // AlignVCenter. An empty alignment leaves what the base class set.
        Qt::Alignment alignment = look->alignment;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        option->displayAlignment = alignment;
    }
    if (m_backgroundHook) {
        // No colour from the hook leaves the model's background brush in place.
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
    if (!paintPlainLine(painter, opt, style, m_shaped))
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

bool GridDelegate::isTextCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // The option is completed as for painting, so the text and font measured are those drawn.
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return false;
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The style keeps this margin on both sides of the text (see QCommonStyle's item text drawing).
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a text room of 100 and a margin of 3, a text of 94 still fits and one of 95 is cut.
    return opt.fontMetrics.horizontalAdvance(opt.text) > textRect.width() - 2 * margin;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    const ColumnLook *look = lookOf(index.column());
    if (event && event->type() == QEvent::ToolTip && look && look->tooltipWhenNarrow && isTextCut(option, index)) {
        // The cell's rectangle is in viewport coordinates, hence the viewport as the widget; the
        // tooltip goes away when the mouse leaves the cell.
        QToolTip::showText(event->globalPos(), cellText(index, view->locale()), view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
