#include "gui/printing/GridPageLayout.h"

#include "gui/printing/CellText.h"
#include "gui/printing/PrintedGrid.h"
#include "storage/Failure.h"

#include <QCoreApplication>
#include <QLineF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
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

// Numbers, amounts and dates stand whole in their cells, never wrapped.
bool keptWhole(RecordSetModel::Form form)
{
    return form != RecordSetModel::Form::Text;
}

QColor paperOr(const QColor &color)
{
    return color.isValid() ? color : QColor(Qt::white);
}

// One band of a page: a line of text across it (the page header, the lines after the grid) or a
// band of the grid (the titles, a row, the footer row), with a cell for each column.
struct Band {
    enum class Kind { Text, Titles, Row, Footer };
    Kind kind = Kind::Text;
    const MeasuredFont *font = nullptr;
    std::vector<CellText> cells;
    std::vector<QColor> backgrounds;
    double top = 0;
    double height = 0; // as measured
    double shown = 0;  // on the page: less when the band is cut at the page's foot

    bool isGrid() const { return kind != Kind::Text; }
};

// Lays out the bands of a page one after the other, and paints the page when it is full: the
// backgrounds first, colour by colour, then the texts, then the lines, so that a page holds few
// changes of pen, brush and font however many cells it shows.
class PageWriter {
public:
    PageWriter(const PrintedGrid &grid, QPagedPaintDevice &device, const Progress &progress)
        : m_grid(grid), m_device(device), m_progress(progress), m_dpi(device.logicalDpiY()), m_width(device.width()),
          m_height(device.height()), m_headerFont(pageFont(true), &device), m_textFont(pageFont(false), &device),
          m_cellFont(grid.cellFont, &device), m_titleFont(grid.titleFont, &device)
    {
        // A cell keeps its text 2 screen pixels off its sides and 1 off its top and bottom.
        m_hPad = 2.0 * m_dpi / 96.0;
        m_vPad = 1.0 * m_dpi / 96.0;
        m_linePen = QPen(QColor(96, 96, 96), std::max(0.2 * m_dpi / 25.4, 1.0));
        shareOutWidth();
        m_titles = gridBand(Band::Kind::Titles, m_titleFont);
        const QColor titleColor = paperOr(m_grid.titleColor);
        for (int column = 0; column < columnCount(); ++column) {
            m_titles.cells[column].place(m_grid.columns.at(column).title, m_titleFont, innerWidth(column), Qt::AlignHCenter);
            m_titles.backgrounds[column] = titleColor;
        }
        measure(m_titles);
        m_row = gridBand(Band::Kind::Row, m_cellFont);
    }

    int run()
    {
        if (!m_painter.begin(&m_device))
            throw Failure(
                QCoreApplication::translate("GridPageLayout", "Не удалось начать печать: устройство печати недоступно."));
        try {
            startPage();
            const QColor cellsColor = paperOr(m_grid.cellsColor);
            m_grid.readRows([&](int row, const QStringList &cells) {
                reuse(m_row, Band::Kind::Row, m_cellFont);
                for (int column = 0; column < columnCount(); ++column) {
                    const PrintedColumn &printed = m_grid.columns.at(column);
                    m_row.cells[column].place(cells.at(column), m_cellFont, innerWidth(column), printed.alignment,
                                              keptWhole(printed.form));
                    std::optional<QColor> own;
                    if (m_grid.cellBackground)
                        own = m_grid.cellBackground(row, printed.field);
                    m_row.backgrounds[column] = own && own->isValid() ? *own : cellsColor;
                }
                measure(m_row);
                placeGridBand(m_row);
                ++m_rows;
            });
            if (!m_grid.footer.isEmpty())
                placeFooter();
            ensureTitles();
            for (const QString &line : m_grid.afterGridLines)
                placeTextLine(line, m_textFont, Qt::AlignLeft, true);
            paintPage();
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
    double innerWidth(int column) const { return std::max(m_right[column] - m_left[column] - 2 * m_hPad, 1.0); }
    double room() const { return m_height - m_y; }

    // The widest of the texts each column prints whole: its values where they are numbers, amounts
    // or dates, read over the rows being printed, and its footer's total. None: 0.
    std::vector<double> widestWholeTexts()
    {
        std::vector<double> widest(columnCount(), 0.0);
        QList<int> wanted;
        for (int column = 0; column < columnCount(); ++column) {
            if (keptWhole(m_grid.columns.at(column).form))
                wanted << column;
        }
        if (!wanted.isEmpty()) {
            m_grid.readRows(wanted, [&](int, const QStringList &cells) {
                for (const int column : std::as_const(wanted))
                    widest[column] = std::max(widest[column], m_cellFont.advance(cells.at(column)));
            });
        }
        for (int column = 0; column < int(m_grid.footer.size()) && column < columnCount(); ++column) {
            const PrintedFooterCell &cell = m_grid.footer.at(column);
            if (cell.total)
                widest[column] = std::max(widest[column], m_cellFont.advance(cell.text));
        }
        return widest;
    }

    // The page's width shared out among the columns in proportion to their widths on screen. A
    // column of numbers, amounts or dates needs the width of its widest text and of the longest
    // word of its title; a column of texts needs the longest word of its title, as far as its fair
    // part of the room the others leave holds it. A column narrower than it needs takes the room
    // it lacks from the columns wider than theirs, in proportion to what they have to spare.
    void shareOutWidth()
    {
        const int count = columnCount();
        const std::vector<double> widest = widestWholeTexts();
        double total = 0;
        for (const PrintedColumn &column : m_grid.columns)
            total += std::max(column.width, 1);
        std::vector<double> shares(count);
        std::vector<double> needs(count);
        std::vector<bool> whole(count);
        double wholeNeeds = 0;
        for (int column = 0; column < count; ++column) {
            const PrintedColumn &printed = m_grid.columns.at(column);
            shares[column] = m_width * std::max(printed.width, 1) / total;
            double longestWord = 0;
            for (const QString &word : printed.title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                longestWord = std::max(longestWord, m_titleFont.advance(word));
            whole[column] = keptWhole(printed.form) || widest[column] > 0;
            needs[column] = std::max(longestWord, widest[column]) + 2 * m_hPad + 1;
            if (whole[column])
                wholeNeeds += needs[column];
        }
        if (wholeNeeds > m_width) {
            // Not even the whole texts fit side by side: each column in proportion to its need.
            double allNeeds = 0;
            for (int column = 0; column < count; ++column) {
                if (!whole[column])
                    needs[column] = std::min(needs[column], m_width / count);
                allNeeds += needs[column];
            }
            for (int column = 0; column < count; ++column)
                shares[column] = m_width * needs[column] / allNeeds;
        } else {
            // The room left shared fairly among the titles' words: the shorter ones get all they
            // need, the longer ones an equal part of the rest.
            std::vector<int> texts;
            for (int column = 0; column < count; ++column) {
                if (!whole[column])
                    texts.push_back(column);
            }
            std::sort(texts.begin(), texts.end(), [&needs](int a, int b) { return needs[a] < needs[b]; });
            double textRoom = m_width - wholeNeeds;
            for (size_t i = 0; i < texts.size(); ++i) {
                double &need = needs[texts[i]];
                need = std::min(need, textRoom / double(texts.size() - i));
                textRoom -= need;
            }
            double lacking = 0;
            double spare = 0;
            for (int column = 0; column < count; ++column) {
                if (shares[column] < needs[column])
                    lacking += needs[column] - shares[column];
                else
                    spare += shares[column] - needs[column];
            }
            // The needs together fit the page, so the spare covers what is lacking.
            if (lacking > 0 && spare > 0) {
                const double taken = std::min(lacking, spare);
                for (int column = 0; column < count; ++column) {
                    if (shares[column] < needs[column])
                        shares[column] = needs[column];
                    else
                        shares[column] -= taken * (shares[column] - needs[column]) / spare;
                }
            }
        }
        double start = 0;
        for (int column = 0; column < count; ++column) {
            m_left.push_back(start);
            start += shares[column];
            m_right.push_back(column + 1 == count ? m_width : start);
        }
    }

    Band gridBand(Band::Kind kind, const MeasuredFont &font) const
    {
        Band band;
        reuse(band, kind, font);
        return band;
    }

    // A band of the grid in the room of one laid out before, of whatever kind it was.
    void reuse(Band &band, Band::Kind kind, const MeasuredFont &font) const
    {
        band.kind = kind;
        band.font = &font;
        band.cells.resize(m_grid.columns.size());
        band.backgrounds.resize(m_grid.columns.size());
    }

    void measure(Band &band) const
    {
        double height = band.font->metrics().height();
        for (const CellText &cell : band.cells)
            height = std::max(height, cell.height());
        band.height = band.isGrid() ? height + 2 * m_vPad : height;
    }

    // Puts the band on the page under the bands before it. The band given takes the place's former
    // contents, whose room it reuses for the next band measured.
    void append(Band &band)
    {
        if (m_used == m_page.size())
            m_page.emplace_back();
        band.top = m_y;
        band.shown = std::min(band.height, std::max(room(), 0.0));
        std::swap(m_page[m_used], band);
        m_y += m_page[m_used].height;
        ++m_used;
    }

    void startPage()
    {
        m_y = 0;
        m_used = 0;
        m_titlesOnPage = false;
        m_gridBandsOnPage = 0;
        for (const QString &line : m_grid.headerLines)
            placeTextLine(line, m_headerFont, Qt::AlignHCenter, false);
        if (!m_grid.headerLines.isEmpty())
            m_y += m_headerFont.metrics().height() / 2;
    }

    void finishPage()
    {
        ++m_pages;
        if (m_progress)
            m_progress(m_rows, m_pages);
    }

    void newPage()
    {
        paintPage();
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
        Band titles = m_titles;
        append(titles);
    }

    // A row or the footer row: on this page when it fits, else on the next one under the titles.
    void placeGridBand(Band &band)
    {
        ensureTitles();
        if (band.height > room() && m_gridBandsOnPage > 0) {
            newPage();
            ensureTitles();
        }
        ++m_gridBandsOnPage;
        append(band);
    }

    void placeFooter()
    {
        Band footer = gridBand(Band::Kind::Footer, m_cellFont);
        const QColor footerColor = paperOr(m_grid.footerColor);
        for (int column = 0; column < columnCount(); ++column) {
            const PrintedFooterCell &cell = m_grid.footer.at(column);
            footer.cells[column].place(cell.text, m_cellFont, innerWidth(column), cell.alignment, cell.total);
            footer.backgrounds[column] = footerColor;
        }
        measure(footer);
        placeGridBand(footer);
    }

    // A line of text across the page, wrapped when it is longer than the page is wide.
    void placeTextLine(const QString &text, MeasuredFont &font, Qt::Alignment alignment, bool mayBreakPage)
    {
        Band line;
        line.kind = Band::Kind::Text;
        line.font = &font;
        line.cells.resize(1);
        line.cells.front().place(text, font, m_width, alignment);
        measure(line);
        if (mayBreakPage && line.height > room() && m_used > 0)
            newPage();
        append(line);
    }

    QRectF cellRect(const Band &band, int column) const
    {
        if (!band.isGrid())
            return QRectF(0, band.top, m_width, band.shown);
        return QRectF(m_left[column], band.top, m_right[column] - m_left[column], band.shown);
    }

    void paintPage()
    {
        const std::vector<Band>::const_iterator first = m_page.cbegin();
        const std::vector<Band>::const_iterator last = first + qsizetype(m_used);

        // The backgrounds, one brush a colour; a row of one colour is one rectangle, and the rows
        // of one colour one under the other join into one.
        QList<std::pair<QRgb, QList<QRectF>>> fills;
        const auto fill = [&fills](QRgb colour, const QRectF &rect) {
            auto same = std::find_if(fills.begin(), fills.end(), [colour](const auto &f) { return f.first == colour; });
            if (same == fills.end()) {
                fills.append(std::pair<QRgb, QList<QRectF>>(colour, {}));
                same = fills.end() - 1;
            }
            QList<QRectF> &rects = same->second;
            if (!rects.isEmpty() && rects.last().left() == rect.left() && rects.last().width() == rect.width()
                && std::abs(rects.last().bottom() - rect.top()) < 0.01)
                rects.last().setBottom(rect.bottom());
            else
                rects.append(rect);
        };
        double gridTop = -1;
        double gridBottom = -1;
        for (auto band = first; band != last; ++band) {
            if (!band->isGrid())
                continue;
            if (gridTop < 0)
                gridTop = band->top;
            gridBottom = band->top + band->shown;
            const bool oneColour = std::all_of(band->backgrounds.cbegin(), band->backgrounds.cend(),
                                               [&band](const QColor &c) { return c == band->backgrounds.front(); });
            if (oneColour) {
                fill(band->backgrounds.front().rgba(), QRectF(0, band->top, m_width, band->shown));
                continue;
            }
            for (int column = 0; column < columnCount(); ++column)
                fill(band->backgrounds[column].rgba(), cellRect(*band, column));
        }
        m_painter.setPen(Qt::NoPen);
        for (const auto &[colour, rects] : std::as_const(fills)) {
            m_painter.setBrush(QColor::fromRgba(colour));
            m_painter.drawRects(rects);
        }
        m_painter.setBrush(Qt::NoBrush);

        // The texts.
        m_painter.setPen(Qt::black);
        const QFont *font = nullptr;
        for (auto band = first; band != last; ++band) {
            if (font != &band->font->font()) {
                font = &band->font->font();
                m_painter.setFont(*font);
            }
            const bool cut = band->shown < band->height;
            if (cut)
                m_painter.setClipRect(QRectF(0, band->top, m_width, band->shown));
            const double padX = band->isGrid() ? m_hPad : 0;
            const double padY = band->isGrid() ? m_vPad : 0;
            for (int column = 0; column < int(band->cells.size()); ++column) {
                const QRectF outer = cellRect(*band, column);
                band->cells[column].draw(m_painter, outer.adjusted(padX, padY, -padX, -padY));
            }
            if (cut)
                m_painter.setClipping(false);
        }

        // The lines of the grid: under every band and over the titles, down the columns' sides.
        if (gridTop >= 0) {
            const double half = m_linePen.widthF() / 2;
            m_lines.clear();
            for (auto band = first; band != last; ++band) {
                if (!band->isGrid())
                    continue;
                if (band->kind == Band::Kind::Titles)
                    m_lines.append(QLineF(half, band->top + half, m_width - half, band->top + half));
                const double bottom = band->top + band->shown - half;
                m_lines.append(QLineF(half, bottom, m_width - half, bottom));
            }
            m_lines.append(QLineF(half, gridTop, half, gridBottom));
            for (int column = 0; column < columnCount(); ++column) {
                const double x = column + 1 == columnCount() ? m_width - half : m_right[column];
                m_lines.append(QLineF(x, gridTop, x, gridBottom));
            }
            m_painter.setPen(m_linePen);
            m_painter.drawLines(m_lines);
        }
        m_used = 0;
    }

    const PrintedGrid &m_grid;
    QPagedPaintDevice &m_device;
    const Progress &m_progress;
    QPainter m_painter;
    double m_dpi;
    double m_width;
    double m_height;
    MeasuredFont m_headerFont;
    MeasuredFont m_textFont;
    MeasuredFont m_cellFont;
    MeasuredFont m_titleFont;
    double m_hPad = 0;
    double m_vPad = 0;
    QPen m_linePen;
    std::vector<double> m_left;
    std::vector<double> m_right;
    Band m_titles;
    Band m_row;
    QList<QLineF> m_lines;

    // The page being laid out: its first m_used bands, the rest kept for their room.
    std::vector<Band> m_page;
    size_t m_used = 0;
    double m_y = 0;
    int m_pages = 0;
    int m_rows = 0;
    int m_gridBandsOnPage = 0;
    bool m_titlesOnPage = false;
};

} // namespace

int paint(const PrintedGrid &grid, QPagedPaintDevice &device, const Progress &progress)
{
    PageWriter writer(grid, device, progress);
    return writer.run();
}

} // namespace GridPageLayout
