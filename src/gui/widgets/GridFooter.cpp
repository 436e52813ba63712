/*
 * Builds a strip of labels, one per column setup, and fills them with fixed texts or with figures
 * handed in later. setColumns() makes fresh labels and notes which columns take a sum, so the sums
 * have to be set again after it. A new row count shows on screen only at the next updateHeight().
 */
#include "gui/widgets/GridFooter.h"

#include <QLabel>

#include <algorithm>

namespace {

void setFooterCellText(QLabel *cell, const QString &text)
{
    cell->setText(text);
    cell->setAccessibleDescription(text);
}

} // namespace

GridFooter::GridFooter(QWidget *grid)
    : GridBand(QStringLiteral("footer"), QStringLiteral("Итоговая строка"), QStringLiteral("footer"), grid)
{
}

void GridFooter::setColumns(const QList<GridColumnSpec> &setups)
{
    QList<QWidget *> cells;
    m_sums.clear();
    for (const GridColumnSpec &setup : setups) {
        auto *cell = new QLabel(scrollingCells());
        cell->setObjectName(QStringLiteral("footer_") + setup.field);
        cell->setAccessibleName(QStringLiteral("Итог: ") + setup.shownTitle());
        cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        cell->setMargin(2);
        cell->setAlignment(setup.footerAlignment);
        cell->setWordWrap(setup.footerWordWrap);
        if (setup.footer == GridColumnSpec::Footer::StaticText)
            setFooterCellText(cell, setup.footerText);
        cell->hide();
        cells << cell;
        m_sums << (setup.footer == GridColumnSpec::Footer::Sum);
    }
    setCells(std::move(cells));
}

void GridFooter::setRowCount(int count)
{
    // Any positive count becomes 1, so 250 gives 1 and -3 gives 0.
    m_rows = std::clamp(count, 0, 1);
}

void GridFooter::setSum(int column, const QString &value)
{
    // For an index out of range QList::value() gives false, so such a call ends here.
    if (m_sums.value(column))
        setFooterCellText(static_cast<QLabel *>(cell(column)), value);
}

QString GridFooter::text(int column) const
{
    const auto *label = static_cast<const QLabel *>(cell(column));
    return label ? label->text() : QString();
}

void GridFooter::updateHeight(const GridColumns &columns)
{
    // A hidden column's wrapping does not count. With a line spacing of 16 the footer is 24 pixels
    // high, or 40 with wrapping.
    bool wraps = false;
    for (int column = 0; column < columns.count(); ++column)
        wraps = wraps || (columns.setup(column).visible && columns.setup(column).footerWordWrap);
    const int lines = wraps ? 2 : 1;
    setFixedHeight(lines * fontMetrics().lineSpacing() + 8);
    setVisible(m_rows > 0);
}

void GridFooter::resizeEvent(QResizeEvent *event)
{
    GridBand::resizeEvent(event);
    emit resized();
}
