#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <Qt>

#include <array>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QRectF;
class QTextLayout;

namespace GridPageLayout {

// A font on the device that measures texts by the advances of their characters, each character
// measured once: shaping every text of a long list only to measure it would cost as much again as
// drawing it. Kerning, which the sum leaves out, only narrows a text.
class MeasuredFont {
public:
    MeasuredFont(const QFont &font, QPaintDevice *device)
        : m_font(font), m_metrics(font, device), m_device(device), m_space(m_metrics.horizontalAdvance(QLatin1Char(' ')))
    {
        m_common.fill(-1);
    }

    const QFont &font() const { return m_font; }
    const QFontMetricsF &metrics() const { return m_metrics; }
    QPaintDevice *device() const { return m_device; }
    double space() const { return m_space; }

    double advance(const QString &text)
    {
        double width = 0;
        for (const QChar character : text)
            width += advance(character);
        return width;
    }

private:
    double advance(QChar character)
    {
        const char16_t code = character.unicode();
        // Latin and Cyrillic letters, digits and signs: a table; anything else: a map.
        if (code < m_common.size()) {
            double &known = m_common[code];
            if (known < 0)
                known = m_metrics.horizontalAdvance(character);
            return known;
        }
        if (const auto known = m_rare.constFind(code); known != m_rare.cend())
            return *known;
        return *m_rare.insert(code, m_metrics.horizontalAdvance(character));
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    QPaintDevice *m_device;
    double m_space;
    std::array<double, 0x500> m_common;
    QHash<char16_t, double> m_rare;
};

// A text as it stands in a cell of a given inner width: on one line when it fits, else wrapped
// at its blanks, and inside a word that is wider than the cell. A text kept whole (a number, an
// amount, a date) is not wrapped at its blanks: its column is made wide enough for it, and only
// when it still does not fit is it broken.
class CellText {
public:
    void place(const QString &text, MeasuredFont &font, double width, Qt::Alignment alignment, bool whole = false);

    double height() const { return m_height; }

    void draw(QPainter &painter, const QRectF &inner) const;

private:
    struct Line {
        QString text;
        double width = 0;
    };

    void addLine(const QString &text, double width);
    // Words joined on a line while they fit, by the widths of the words; false when a word alone
    // is wider than the cell.
    bool wrapAtBlanks(const QString &text, MeasuredFont &font, double width);
    // Qt's own line breaking, which also breaks inside a word.
    void breakAnywhere(const QString &text, const MeasuredFont &font, double width);

    Qt::Alignment m_alignment;
    std::vector<Line> m_lines; // the first m_lineCount; the others kept for their room
    int m_lineCount = 0;
    double m_lineHeight = 0;
    double m_ascent = 0;
    double m_height = 0;
    std::shared_ptr<const QTextLayout> m_broken; // shared by the copies of the titles on every page
};

} // namespace GridPageLayout
