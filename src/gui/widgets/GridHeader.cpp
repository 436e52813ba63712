#include "gui/widgets/GridHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_band(new QWidget(this))
{
    m_band->setObjectName(QStringLiteral("filterBand"));
    m_band->setAutoFillBackground(true);
    m_band->hide();
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridHeader::setLookProvider(LookProvider provider)
{
    m_lookProvider = std::move(provider);
    viewport()->update();
}

void GridHeader::setBandHeight(int height)
{
    height = std::max(height, 0);
    if (height == m_bandHeight)
        return;
    m_bandHeight = height;
    // The titles are painted in the viewport; the band lives in the margin below it.
    setViewportMargins(0, 0, 0, m_bandHeight);
    placeBand();
    updateGeometry();
    emit geometriesChanged(); // the table view re-reads our size hint on this signal
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.rheight() += m_bandHeight;
    return size;
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (!m_lookProvider)
        return;
    const std::optional<SectionLook> look = m_lookProvider(logicalIndex);
    if (!look)
        return;
    option->text = look->title;
    option->textAlignment = Qt::AlignCenter;
    // Qt draws an ascending order with the "down" indicator; follow QHeaderView's own convention.
    if (look->marker)
        option->sortIndicator = *look->marker == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    else
        option->sortIndicator = QStyleOptionHeader::None;
}

void GridHeader::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Qt repaints every title when the selected row changes (a row spans all the columns), for
    // titles that show the selection; these never do.
    if (highlightSections())
        QHeaderView::selectionChanged(selected, deselected);
}

void GridHeader::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    placeBand();
}

void GridHeader::placeBand()
{
    m_band->setGeometry(0, height() - m_bandHeight, width(), m_bandHeight);
    m_band->setVisible(m_bandHeight > 0);
}

GridRowHeader::GridRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own row header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize GridRowHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *rows = model();
    if (!rows)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // Only a plain text label is measured by its text alone.
    for (const int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole)}) {
        if (rows->headerData(logicalIndex, orientation(), role).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    if (m_sizesFont != font() || m_sizesStyle != style() || m_sizesDpi != logicalDpiY() || m_sizesPixelRatio != devicePixelRatio()
        || m_sizesSortIndicator != isSortIndicatorShown()) {
        m_sizes.clear();
        m_sizesFont = font();
        m_sizesStyle = style();
        m_sizesDpi = logicalDpiY();
        m_sizesPixelRatio = devicePixelRatio();
        m_sizesSortIndicator = isSortIndicatorShown();
    }
    const QString text = rows->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    if (const auto kept = m_sizes.constFind(text); kept != m_sizes.cend())
        return kept.value();
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_sizes.size() >= 4096)
        m_sizes.clear();
    m_sizes.insert(text, size);
    return size;
}
