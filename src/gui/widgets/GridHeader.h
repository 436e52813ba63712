#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

#include <functional>
#include <optional>

// The title row of a data grid view. It shows the titles and sort markers the grid supplies
// (not the model's header texts) and keeps a band under the titles for the filter cells.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    struct SectionLook {
        QString title;
        std::optional<Qt::SortOrder> marker;
    };
    // Look of a model column's title; none leaves the model's own header text.
    using LookProvider = std::function<std::optional<SectionLook>(int logicalIndex)>;

    explicit GridHeader(QWidget *parent = nullptr);

    void setLookProvider(LookProvider provider);

    // The area under the titles, as wide as the header; the grid lays its filter row over it.
    QWidget *band() const { return m_band; }
    void setBandHeight(int height);
    int bandHeight() const { return m_bandHeight; }

    QSize sizeHint() const override;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void resizeEvent(QResizeEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void placeBand();

    QWidget *m_band;
    int m_bandHeight = 0;
    LookProvider m_lookProvider;
};

// The row header of a data grid view. Qt sizes it by measuring the labels of up to 200 rows each
// time the model is reset, which every re-reading of a list does; a label's size is kept here by
// its text and measured again only when the font, the style, the resolution or the sort indicator
// changes.
class GridRowHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit GridRowHeader(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    mutable QHash<QString, QSize> m_sizes; // by label text
    mutable QFont m_sizesFont;
    mutable QPointer<QStyle> m_sizesStyle;
    mutable int m_sizesDpi = 0;
    mutable qreal m_sizesPixelRatio = 0;
    mutable bool m_sizesSortIndicator = false;
};
