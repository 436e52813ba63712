/*
 * Fits a text to a cell's width and later paints it in the rectangle it is given. Placing tries
 * one line, then wrapping by summed word widths, then a QTextLayout, and leaves either a list of
 * lines or that layout, together with the height the caller reads to size its band. Drawing
 * measures nothing again, so the rectangle must have the width used for placing.
 */
#include "gui/printing/CellText.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace GridPageLayout {

void CellText::place(const QString &text, MeasuredFont &font, double width, Qt::Alignment alignment, bool whole)
{
    m_alignment = alignment;
    m_lineCount = 0;
    // A layout left from an earlier text would be drawn instead of the new lines.
    m_broken.reset();
    m_lineHeight = font.metrics().lineSpacing();
    m_ascent = font.metrics().ascent();
    m_height = font.metrics().height();
    // An empty text has no lines but keeps the height of one.
    if (text.isEmpty())
        return;
    if (!text.contains(QLatin1Char('\n'))) {
        const double advance = font.advance(text);
        if (advance <= width) {
            addLine(text, advance);
            return;
        }
    }
    // A whole text comes here when it is too wide or contains a line break.
    if (whole || !wrapAtBlanks(text, font, width))
        breakAnywhere(text, font, width);
    m_height = std::max(m_height, m_lineCount * m_lineHeight);
}

void CellText::draw(QPainter &painter, const QRectF &inner) const
{
    if (m_broken) {
        m_broken->draw(&painter, inner.topLeft());
        return;
    }
    for (int i = 0; i < m_lineCount; ++i) {
        const Line &line = m_lines[i];
        double x = inner.left();
        if (m_alignment & Qt::AlignRight)
            x = inner.right() - line.width;
        else if (m_alignment & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - line.width) / 2;
        // The point given to drawText is on the baseline, hence the ascent.
        painter.drawText(QPointF(x, inner.top() + m_ascent + i * m_lineHeight), line.text);
    }
}

void CellText::addLine(const QString &text, double width)
{
    if (m_lineCount == int(m_lines.size()))
        m_lines.emplace_back();
    m_lines[m_lineCount].text = text;
    m_lines[m_lineCount].width = width;
    ++m_lineCount;
}

bool CellText::wrapAtBlanks(const QString &text, MeasuredFont &font, double width)
{
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        double lineWidth = 0;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double wordWidth = font.advance(word);
            if (wordWidth > width) {
                // Lines already added are dropped, since breakAnywhere counts its own from zero.
                m_lineCount = 0;
                return false;
            }
            // With width 100 and blank 4, words of 40 and 50 make 94; a third of 30 would make 128
            // and starts a new line.
            if (!line.isEmpty() && lineWidth + font.space() + wordWidth <= width) {
                line += QLatin1Char(' ') + word;
                lineWidth += font.space() + wordWidth;
                continue;
            }
            if (!line.isEmpty())
                addLine(line, lineWidth);
            line = word;
            lineWidth = wordWidth;
        }
        // An empty paragraph adds an empty line, so blank lines keep their height.
        addLine(line, lineWidth);
    }
    return true;
}

void CellText::breakAnywhere(const QString &text, const MeasuredFont &font, double width)
{
    QString lines = text;
    // QTextLayout breaks lines at the separator character, not at a newline.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto broken = std::make_unique<QTextLayout>(lines, font.font(), font.device());
    QTextOption option(m_alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    broken->setTextOption(option);
    double y = 0;
    broken->beginLayout();
    for (QTextLine line = broken->createLine(); line.isValid(); line = broken->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++m_lineCount;
    }
    broken->endLayout();
    m_broken = std::move(broken);
    m_height = std::max(m_height, y);
}

} // namespace GridPageLayout
