/*
 * Paints a grid on a paged device from top to bottom, band by band. The PageWriter constructor
 * measures the fonts against the device, shares the width out among the columns and lays out the
 * title row once; run then takes the rows one at a time, lays each out in the same reused band and
 * draws it at m_y. Texts are placed before they are drawn, because their heights decide the height
 * of the band and whether it still fits the page. The footer goes the way of a row, and the
 * closing text lines follow it.
 */
#include "printing/GridPageLayout.h"

#include "printing/PrintedGrid.h"
#include "storage/Failure.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLineF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace GridPageLayout {
namespace {

// The page header's font: MS Sans Serif, 8 points, bold, or the sans font standing in for it.
QFont pageFont(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"), 8, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A colour that was never set is invalid and prints as white paper.
QColor paperOr(const QColor &color)
{
    return color.isValid() ? color : QColor(Qt::white);
}

// A text as it stands in a cell of a given inner width: on one line when it fits, wrapped at word
// boundaries (inside a word too long for a line) otherwise.
class CellText {
public:
    // Has to run before height and draw, which use what it leaves behind. It measures with the
    // metrics of the printing device, so the width is in device units.
    void place(const QString &text, const QFont &font, const QFontMetricsF &metrics, QPaintDevice *device, double width,
               Qt::Alignment alignment)
    {
        m_text = text;
        m_alignment = alignment;
        // Cells are reused from row to row; a layout left over from the row before would be drawn
        // in place of a short text.
        m_wrapped.reset();
        if (text.isEmpty()) {
            // An empty cell is still one line high.
            m_height = metrics.height();
            m_advance = 0;
            return;
        }
        if (!text.contains(QLatin1Char('\n'))) {
            m_advance = metrics.horizontalAdvance(text);
            if (m_advance <= width) {
                m_height = metrics.height();
                return;
            }
        }
        QString lines = text;
        // QTextLayout breaks lines at the line separator character, not at a newline.
        lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
        m_wrapped = std::make_unique<QTextLayout>(lines, font, device);
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_wrapped->setTextOption(option);
        // Keeps the laid-out glyphs after endLayout, since the text is drawn soon afterwards.
        m_wrapped->setCacheEnabled(true);
        double y = 0;
        m_wrapped->beginLayout();
        // createLine returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = m_wrapped->createLine(); line.isValid(); line = m_wrapped->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_wrapped->endLayout();
        m_height = std::max(y, metrics.height());
    }

    double height() const { return m_height; }

    void draw(QPainter &painter, const QRectF &inner, double ascent) const
    {
        // A wrapped layout carries its own alignment and starts at the top left corner; a single
        // line is aligned by hand below.
        if (m_wrapped) {
            m_wrapped->draw(&painter, inner.topLeft());
            return;
        }
        if (m_text.isEmpty())
            return;
        // With inner from 10 to 210 and a text 60 wide, x is 150 for right alignment, 80 for
        // centred and 10 otherwise.
        double x = inner.left();
        if (m_alignment & Qt::AlignRight)
            x = inner.right() - m_advance;
        else if (m_alignment & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - m_advance) / 2;
        // drawText takes the baseline, so the ascent is added to the top.
        painter.drawText(QPointF(x, inner.top() + ascent), m_text);
    }

private:
    QString m_text;
    Qt::Alignment m_alignment;
    double m_advance = 0;
    double m_height = 0;
    std::unique_ptr<QTextLayout> m_wrapped;
};

// One band of the grid: the title row, a row of cells or the footer row.
struct Band {
    // Font and metrics are borrowed and must outlive the band; here they belong to the grid and to
    // the PageWriter.
    const QFont *font = nullptr;
    const QFontMetricsF *metrics = nullptr;
    std::vector<CellText> cells;
    std::vector<QColor> backgrounds;
    double height = 0;
};

// Prints one grid once: m_y and the counters run on from the start of run to its end, and the
// column edges are fixed at construction.
class PageWriter {
public:
    PageWriter(const PrintedGrid &grid, QPagedPaintDevice &device, const Progress &progress)
        : m_grid(grid), m_device(device), m_progress(progress), m_dpi(device.logicalDpiY()), m_width(device.width()),
          m_height(device.height()), m_headerFont(pageFont(true)), m_textFont(pageFont(false)),
          m_headerMetrics(m_headerFont, &device), m_textMetrics(m_textFont, &device), m_cellMetrics(grid.cellFont, &device),
          m_titleMetrics(grid.titleFont, &device)
    {
        // A cell keeps its text 2 screen pixels off its sides and 1 off its top and bottom.
        m_hPad = 2.0 * m_dpi / 96.0;
        // A screen pixel counts as 1/96 inch: at 1200 dpi this is 12.5 device units, and the side
        // padding is 25.
        m_vPad = 1.0 * m_dpi / 96.0;
        // The grid lines are 0.2 mm thick but at least one device unit: about 9.4 units at 1200
        // dpi, and 1 instead of 0.76 at 96 dpi.
        m_linePen = QPen(QColor(96, 96, 96), std::max(0.2 * m_dpi / 25.4, 1.0));
        // Needs m_hPad, and fills the column edges that innerWidth reads, so it stands between the
        // paddings and the first text placed.
        shareOutWidth();
        m_titles = prepareBand(&m_grid.titleFont, &m_titleMetrics);
        m_row = prepareBand(&m_grid.cellFont, &m_cellMetrics);
        const QColor titleColor = paperOr(m_grid.titleColor);
        for (int column = 0; column < columnCount(); ++column) {
            m_titles.cells[column].place(m_grid.columns.at(column).title, m_grid.titleFont, m_titleMetrics, &m_device,
                                         innerWidth(column), Qt::AlignHCenter);
            m_titles.backgrounds[column] = titleColor;
        }
        m_titles.height = bandHeight(m_titles);
    }

    int run()
    {
        if (!m_painter.begin(&m_device))
            throw Failure(
                QCoreApplication::translate("GridPageLayout", "Не удалось начать печать: устройство печати недоступно."));
        // A failure while rows are read or pages are begun ends the painter first and then goes on
        // to the caller.
        try {
            startPage();
            const QColor cellsColor = paperOr(m_grid.cellsColor);
            // Each row is drawn before the next is read, so one band is enough for a grid of any
            // length. A row must bring a text for every column.
            m_grid.readRows([&](int row, const QStringList &cells) {
                for (int column = 0; column < columnCount(); ++column) {
                    const PrintedColumn &printed = m_grid.columns.at(column);
                    m_row.cells[column].place(cells.at(column), m_grid.cellFont, m_cellMetrics, &m_device, innerWidth(column),
                                              printed.alignment);
                    std::optional<QColor> own;
                    if (m_grid.cellBackground)
                        own = m_grid.cellBackground(row, printed.field);
                    // A cell's own colour counts only when it is given and valid.
                    m_row.backgrounds[column] = own && own->isValid() ? *own : cellsColor;
                }
                m_row.height = bandHeight(m_row);
                placeGridBand(m_row);
                // Counted after placing: when the 41st row opens the second page, the progress for
                // the first reports 40 rows.
                ++m_rows;
            });
            if (!m_grid.footer.isEmpty())
                placeFooter();
            // A grid without rows or footer gets its title row here; otherwise the titles already
            // stand on the page.
            ensureTitles();
            for (const QString &line : m_grid.afterGridLines)
                placeTextLine(line, m_textFont, m_textMetrics, Qt::AlignLeft);
            // newPage counts the page it leaves, so the last one is counted here.
            finishPage();
        } catch (...) {
            m_painter.end();
            throw;
        }
        m_painter.end();
        return m_pages;
    }

private:
    int columnCount() const { return int(m_grid.columns.size()); }
    // Stays at 1 or more, so that a column narrower than its padding still gives the text layout a
    // positive width.
    double innerWidth(int column) const { return std::max(m_right[column] - m_left[column] - 2 * m_hPad, 1.0); }

    // The page's width shared out among the columns in proportion to their widths on screen; a
    // column too narrow for the longest word of its title takes the room it lacks from the
    // columns wider than theirs, where they have it.
    void shareOutWidth()
    {
        const int count = columnCount();
        double total = 0;
        // A width of 0 or less counts as 1, which keeps the total above zero for the division
        // below.
        for (const PrintedColumn &column : m_grid.columns)
            total += std::max(column.width, 1);
        std::vector<double> shares(count);
        std::vector<double> needs(count);
        double lacking = 0;
        double spare = 0;
        for (int column = 0; column < count; ++column) {
            const PrintedColumn &printed = m_grid.columns.at(column);
            shares[column] = m_width * std::max(printed.width, 1) / total;
            double longestWord = 0;
            for (const QString &word : printed.title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                longestWord = std::max(longestWord, m_titleMetrics.horizontalAdvance(word));
            // The cap at an equal part of the page keeps the needs together within the page width,
            // so the spare room covers what is lacking, rounding aside.
            needs[column] = std::min(longestWord + 2 * m_hPad + 1, m_width / count);
            if (shares[column] < needs[column])
                lacking += needs[column] - shares[column];
            else
                spare += shares[column] - needs[column];
        }
        // With nothing lacking the shares stay proportional; the two conditions together also keep
        // the divisor spare above zero.
        if (lacking > 0 && lacking <= spare) {
            // Each wider column gives in proportion to its surplus, so none falls below its own
            // need. On a page 1000 wide, shares of 100, 300 and 600 with needs of 150, 200 and 200
            // lack 50 and have 500 to spare; they become 150, 290 and 560.
            for (int column = 0; column < count; ++column) {
                if (shares[column] < needs[column])
                    shares[column] = needs[column];
                else
                    shares[column] -= lacking * (shares[column] - needs[column]) / spare;
            }
        }
        double start = 0;
        for (int column = 0; column < count; ++column) {
            m_left.push_back(start);
            start += shares[column];
            // The last column ends exactly at the page's edge, whatever rounding the sum has
            // gathered.
            m_right.push_back(column + 1 == count ? m_width : start);
        }
    }

    Band prepareBand(const QFont *font, const QFontMetricsF *metrics) const
    {
        Band band;
        band.font = font;
        band.metrics = metrics;
        band.cells.resize(m_grid.columns.size());
        band.backgrounds.resize(m_grid.columns.size());
        return band;
    }

    double bandHeight(const Band &band) const
    {
        // Starts from one line of text, then grows to the tallest cell.
        double height = band.metrics->height();
        for (const CellText &cell : band.cells)
            height = std::max(height, cell.height());
        return height + 2 * m_vPad;
    }

    // May be negative once text has run past the page's foot; drawBand allows for that.
    double room() const { return m_height - m_y; }

    void startPage()
    {
        m_y = 0;
        m_titlesOnPage = false;
        m_bandsOnPage = 0;
        // Header lines must not break the page: newPage calls startPage, so a header too tall for
        // the page would start pages without end.
        for (const QString &line : m_grid.headerLines)
            placeTextLine(line, m_headerFont, m_headerMetrics, Qt::AlignHCenter, false);
        if (!m_grid.headerLines.isEmpty())
            m_y += m_headerMetrics.height() / 2;
    }

    void finishPage()
    {
        ++m_pages;
        if (m_progress)
            m_progress(m_rows, m_pages);
    }

    void newPage()
    {
        // The progress is reported before the device moves on, with the finished page already
        // counted.
        finishPage();
        if (!m_device.newPage())
            throw Failure(QCoreApplication::translate("GridPageLayout", "Не удалось начать новую страницу печати."));
        startPage();
    }

    void ensureTitles()
    {
        if (m_titlesOnPage || columnCount() == 0)
            return;
        m_titlesOnPage = true;
        drawBand(m_titles, true);
    }

    // A row or the footer row: on this page when it fits, else on the next one under the titles.
    void placeGridBand(const Band &band)
    {
        ensureTitles();
        // The titles are drawn by now and their height is part of m_y. A band that is the first on
        // its page stays there even when too tall, since moving it would leave a page with nothing
        // but titles.
        if (band.height > room() && m_bandsOnPage > 0) {
            newPage();
            ensureTitles();
        }
        ++m_bandsOnPage;
        drawBand(band, false);
    }

    void placeFooter()
    {
        Band footer = prepareBand(&m_grid.cellFont, &m_cellMetrics);
        const QColor footerColor = paperOr(m_grid.footerColor);
        for (int column = 0; column < columnCount(); ++column) {
            // The footer, when there is one, needs an entry for every column.
            const PrintedFooterCell &cell = m_grid.footer.at(column);
            footer.cells[column].place(cell.text, m_grid.cellFont, m_cellMetrics, &m_device, innerWidth(column), cell.alignment);
            footer.backgrounds[column] = footerColor;
        }
        footer.height = bandHeight(footer);
        placeGridBand(footer);
    }

    void drawBand(const Band &band, bool withTopLine)
    {
        // A band taller than what is left of a page is cut at the page's foot.
        const double height = std::min(band.height, std::max(room(), 0.0));
        // A band 300 high with 120 left is drawn 120 high; the clipping keeps its texts from
        // running over the edge.
        const bool cut = height < band.height;
        if (cut)
            m_painter.setClipRect(QRectF(0, m_y, m_width, height));
        const double ascent = band.metrics->ascent();
        // Backgrounds come first, then texts, then lines, so that no fill covers what belongs on
        // top of it.
        for (int column = 0; column < columnCount(); ++column)
            m_painter.fillRect(QRectF(m_left[column], m_y, m_right[column] - m_left[column], height), band.backgrounds[column]);
        m_painter.setFont(*band.font);
        m_painter.setPen(Qt::black);
        for (int column = 0; column < columnCount(); ++column) {
            const QRectF inner(m_left[column] + m_hPad, m_y + m_vPad, innerWidth(column), height - 2 * m_vPad);
            band.cells[column].draw(m_painter, inner, ascent);
        }
        m_painter.setPen(m_linePen);
        m_lines.clear();
        const double bottom = m_y + height;
        // Only the title row draws its top line; the bands below it share the bottom line of the
        // band above.
        if (withTopLine)
            m_lines.append(QLineF(0, m_y, m_width, m_y));
        m_lines.append(QLineF(0, bottom, m_width, bottom));
        m_lines.append(QLineF(0, m_y, 0, bottom));
        for (int column = 0; column < columnCount(); ++column)
            m_lines.append(QLineF(m_right[column], m_y, m_right[column], bottom));
        m_painter.drawLines(m_lines);
        if (cut)
            m_painter.setClipping(false);
        m_y = bottom;
    }

    // A line of text across the page, wrapped when it is longer than the page is wide.
    void placeTextLine(const QString &text, const QFont &font, const QFontMetricsF &metrics, Qt::Alignment alignment,
                       bool mayBreakPage = true)
    {
        CellText line;
        line.place(text, font, metrics, &m_device, m_width, alignment);
        // At the very top of a page a line stays even when it is too tall, as a new page would
        // offer no more room.
        if (mayBreakPage && line.height() > room() && m_y > 0)
            newPage();
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        line.draw(m_painter, QRectF(0, m_y, m_width, line.height()), metrics.ascent());
        m_y += line.height();
    }

    // The grid, the device and the progress function are held by reference and must outlive the
    // writer.
    const PrintedGrid &m_grid;
    QPagedPaintDevice &m_device;
    const Progress &m_progress;
    QPainter m_painter;
    double m_dpi;
    double m_width;
    double m_height;
    // The fonts are declared before their metrics because members are initialised in the order of
    // declaration.
    QFont m_headerFont;
    QFont m_textFont;
    QFontMetricsF m_headerMetrics;
    QFontMetricsF m_textMetrics;
    QFontMetricsF m_cellMetrics;
    QFontMetricsF m_titleMetrics;
    double m_hPad = 0;
    double m_vPad = 0;
    QPen m_linePen;
    std::vector<double> m_left;
    std::vector<double> m_right;
    Band m_titles;
    Band m_row;
    QList<QLineF> m_lines;

    // Where the next band or line goes, in device units from the top of the page.
    double m_y = 0;
    int m_pages = 0;
    int m_rows = 0;
    // Rows and the footer; the title row is not counted.
    int m_bandsOnPage = 0;
    bool m_titlesOnPage = false;
};

} // namespace

// Returns the number of pages printed.
int paint(const PrintedGrid &grid, QPagedPaintDevice &device, const Progress &progress)
{
    PageWriter writer(grid, device, progress);
    return writer.run();
}

} // namespace GridPageLayout
