/*
 * Builds the check boxes of the display options and carries each change over to the grids. Two
 * tables in the constructor describe the boxes; column boxes go through columnBoxClick, the others
 * through a handler named in their table row. The boxes themselves hold the state: handlers look
 * them up by object name and read them, so no copy can fall out of step. Widths and totals reach
 * every grid from widthAndFooterGrids, while columns, colours and freezing concern the stock grid
 * alone.
 */
#include "gui/stock/DisplayOptions.h"

#include "gui/stock/GoodsColumns.h"
#include "gui/stock/StockObjectNames.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/Looks.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace {

// The state is set before the caller connects toggled, so creating a box runs no handler. The
// stock grid therefore has to start out as the boxes show it.
QCheckBox *makeBox(const char *name, const QString &caption, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    Looks::bold(box);
    return box;
}

} // namespace

DisplayOptions::DisplayOptions(DataGrid &stockGrid, QWidget *columnsArea, QWidget *optionsArea, QObject *parent)
    : QObject(parent), m_stockGrid(stockGrid)
{
    auto *columnsLayout = new QVBoxLayout(columnsArea);
    auto *title = new QLabel(tr("Отображение столбцов в таблице"), columnsArea);
    Looks::bold(title);
    columnsLayout->addWidget(title);
    // A box a goods column but "Наименование", which always shows; a box is captioned as its column
    // unless it says otherwise.
    const struct {
        const char *name;
        const char *field;
        // Left empty, it makes the loop below take the caption from GoodsColumns.
        QString caption = {};
    } columnBoxes[] = {
        {.name = StockObjectNames::categoryColumnBox, .field = "Name"},
        {.name = StockObjectNames::sectionColumnBox, .field = "Podgroup"},
        {.name = StockObjectNames::articleColumnBox, .field = "Artikul"},
        {.name = StockObjectNames::makerColumnBox, .field = "Firma"},
        {.name = StockObjectNames::countryColumnBox, .field = "Strana"},
        {.name = StockObjectNames::quantityColumnBox, .field = "Kol", .caption = tr("Количество")},
        {.name = StockObjectNames::priceColumnBox, .field = "Price", .caption = tr("Цена")},
        {.name = StockObjectNames::totalColumnBox, .field = "Summa"},
        {.name = StockObjectNames::dateColumnBox, .field = "Data"},
    };
    for (const auto &entry : columnBoxes) {
        const QString field = QString::fromLatin1(entry.field);
        QCheckBox *box =
            makeBox(entry.name, entry.caption.isEmpty() ? GoodsColumns::caption(field) : entry.caption, true, columnsArea);
        // box and field are captured by value, because both are locals of one pass of the loop
        // while the connection lives on.
        connect(box, &QCheckBox::toggled, this, [this, box, field] { columnBoxClick(box, field); });
        columnsLayout->addWidget(box);
        // The areas own the boxes as their parents; this list only serves the lookup by name in
        // box().
        m_boxes << box;
    }
    columnsLayout->addStretch(1);

    auto *optionsLayout = new QVBoxLayout(optionsArea);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *name;
        QString caption;
        bool checked;
        void (DisplayOptions::*handler)();
    } optionBoxes[] = {
        {.name = StockObjectNames::autoFitWidthsBox,
         .caption = tr("Автоподбор ширины столбцов для всех таблиц"),
         .checked = false,
         .handler = &DisplayOptions::applyAutoFitWidths},
        {.name = StockObjectNames::rowColoursBox,
         .caption = tr("Раскраска таблицы построчно"),
         .checked = false,
         .handler = &DisplayOptions::applyRowColours},
        {.name = StockObjectNames::freezeNameBox,
         .caption = tr("Зафиксировать столбец \"Наименование\""),
         .checked = false,
         .handler = &DisplayOptions::applyFrozenColumns},
        {.name = StockObjectNames::totalsRowBox,
         .caption = tr("Отображать строчку в таблицах \"Итого:\""),
         .checked = true,
         .handler = &DisplayOptions::applyTotalsRow},
    };
    for (const auto &entry : optionBoxes) {
        QCheckBox *box = makeBox(entry.name, entry.caption, entry.checked, optionsArea);
        // The handlers take no argument, so Qt drops the signal's bool and they read the box,
        // which already has its new state.
        connect(box, &QCheckBox::toggled, this, entry.handler);
        optionsLayout->addWidget(box);
        m_boxes << box;
    }

    // Reads the box each time a cell's background is asked for, so switching the option needs only
    // a repaint. The hook holds this, so the object must live as long as the grid calls it.
    m_stockGrid.setCellBackgroundHook([this](int row, const QString &) -> std::optional<QColor> {
        if (box(StockObjectNames::rowColoursBox)->isChecked())
            return rowColor(row);
        return std::nullopt;
    });
}

QCheckBox *DisplayOptions::box(const QString &objectName) const
{
    // The first match wins, so object names must be unique across both tables. An unknown name
    // gives null, which the handlers do not test: the names they use have to be in optionBoxes.
    for (QCheckBox *box : m_boxes) {
        if (box->objectName() == objectName)
            return box;
    }
    return nullptr;
}

QColor DisplayOptions::rowColor(int row)
{
    // Rows at odd positions counting from 1 (row 0, 2, ...) take the first colour.
    return row % 2 == 0 ? QColor(196, 196, 255) : QColor(221, 221, 255);
}

void DisplayOptions::addSharedGrid(DataGrid *grid)
{
    // Held in a QPointer, which turns null when the grid is deleted, so a grid need not be removed
    // from the list by hand.
    m_sharedGrids << grid;
    grid->setAutoFitWidths(box(StockObjectNames::autoFitWidthsBox)->isChecked());
    grid->setFooterRowCount(box(StockObjectNames::totalsRowBox)->isChecked() ? 1 : 0);
}

QList<DataGrid *> DisplayOptions::widthAndFooterGrids() const
{
    // The stock grid is put in front here and is not part of m_sharedGrids; adding it there too
    // would only treat it twice.
    QList<DataGrid *> grids{&m_stockGrid};
    for (const QPointer<DataGrid> &grid : m_sharedGrids) {
        if (grid)
            grids << grid.data();
    }
    return grids;
}

void DisplayOptions::columnBoxClick(QCheckBox *box, const QString &field)
{
    // A lookup that finds no column changes nothing.
    if (const std::optional<int> column = m_stockGrid.columnByName(field))
        m_stockGrid.setColumnVisible(m_stockGrid.columnSpec(*column).field, box->isChecked());
}

void DisplayOptions::applyAutoFitWidths()
{
    for (DataGrid *grid : widthAndFooterGrids())
        grid->setAutoFitWidths(box(StockObjectNames::autoFitWidthsBox)->isChecked());
}

void DisplayOptions::applyRowColours()
{
    // No colours are stored: the repaint makes the grid ask the background hook again.
    m_stockGrid.repaintCells();
}

void DisplayOptions::applyFrozenColumns()
{
    if (!box(StockObjectNames::freezeNameBox)->isChecked()) {
        m_stockGrid.setFrozenColumnCount(0);
        return;
    }
    // The count is set only here: later changes of column visibility do not recompute it.
    const bool categoryShown = m_stockGrid.isColumnVisible(QStringLiteral("Name"));
    const bool nameShown = m_stockGrid.isColumnVisible(QStringLiteral("Grup"));
    // The number counts shown columns: with category and name both visible 2 are frozen, and with
    // the category hidden the name alone needs 1.
    if (categoryShown && nameShown)
        m_stockGrid.setFrozenColumnCount(2);
    else if (!categoryShown && nameShown)
        m_stockGrid.setFrozenColumnCount(1);
}

void DisplayOptions::applyTotalsRow()
{
    // The totals are a single footer row, so the count is 1 or 0.
    for (DataGrid *grid : widthAndFooterGrids())
        grid->setFooterRowCount(box(StockObjectNames::totalsRowBox)->isChecked() ? 1 : 0);
}
