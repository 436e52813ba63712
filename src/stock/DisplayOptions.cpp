/*
 * Builds the check boxes that control how the grids look and turns each toggle into calls on the
 * grids. One group shows or hides columns of the stock grid, the other sets width fitting, row
 * colours, frozen columns and the footer row. The boxes themselves hold the state: handlers and
 * the colour hook look them up by object name in m_boxes whenever they need it. Width fitting and
 * the footer row also reach the grids registered through addSharedGrid.
 */
#include "stock/DisplayOptions.h"

#include "widgets/DataGrid.h"
#include "widgets/Looks.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace {

// The object name is the key by which box() finds the check box later, so it has to match the
// literals passed there.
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
    const struct {
        const char *name;
        QString caption;
        const char *field;
    } columnBoxes[] = {
        {"CheckBox10", tr("Категория"), "Name"},   {"CheckBox2", tr("Раздел"), "Podgroup"},
        {"CheckBox3", tr("Артикул"), "Artikul"},   {"CheckBox4", tr("Фирма"), "Firma"},
        {"CheckBox5", tr("Страна"), "Strana"},     {"CheckBox6", tr("Количество"), "Kol"},
        {"CheckBox7", tr("Цена"), "Price"},        {"CheckBox8", tr("Всего"), "Summa"},
        {"CheckBox12", tr("Дата"), "Data"},
    };
    for (const auto &entry : columnBoxes) {
        // makeBox sets the checked state before the signal is connected, so building the panel
        // runs no handler.
        QCheckBox *box = makeBox(entry.name, entry.caption, true, columnsArea);
        const QString field = QString::fromLatin1(entry.field);
        connect(box, &QCheckBox::toggled, this, [this, box, field] { columnBoxClick(box, field); });
        columnsLayout->addWidget(box);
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
        {"CheckBox11", tr("Автоподбор ширины столбцов для всех таблиц"), false, &DisplayOptions::CheckBox11Click},
        {"CheckBox13", tr("Раскраска таблицы построчно"), false, &DisplayOptions::CheckBox13Click},
        {"CheckBox14", tr("Зафиксировать столбец \"Наименование\""), false, &DisplayOptions::CheckBox14Click},
        {"CheckBox16", tr("Отображать строчку в таблицах \"Итого:\""), true, &DisplayOptions::CheckBox16Click},
    };
    for (const auto &entry : optionBoxes) {
        QCheckBox *box = makeBox(entry.name, entry.caption, entry.checked, optionsArea);
        connect(box, &QCheckBox::toggled, this, entry.handler);
        optionsLayout->addWidget(box);
        m_boxes << box;
    }

    // The hook reads CheckBox13 anew for each cell it is asked about, so a toggle needs nothing
    // but a repaint. It is installed after the loops because box() must already find that check
    // box.
    m_stockGrid.setCellBackgroundHook([this](int row, const QString &) -> std::optional<QColor> {
        if (box(QStringLiteral("CheckBox13"))->isChecked())
            return rowColor(row);
        return std::nullopt;
    });
}

// Searches m_boxes in order and returns null for an unknown name. The callers dereference the
// result directly, so a name they pass must belong to a box made in the constructor.
QCheckBox *DisplayOptions::box(const QString &objectName) const
{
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

// A grid registered after the user has changed the boxes takes over both settings here; from then
// on the two click handlers keep it up to date.
void DisplayOptions::addSharedGrid(DataGrid *grid)
{
    m_sharedGrids << grid;
    grid->setAutoFitWidths(box(QStringLiteral("CheckBox11"))->isChecked());
    grid->setFooterRowCount(box(QStringLiteral("CheckBox16"))->isChecked() ? 1 : 0);
}

// A QPointer turns null when its grid is destroyed, so a shared grid may go away without being
// unregistered; its entry stays in the list and is skipped.
QList<DataGrid *> DisplayOptions::widthAndFooterGrids() const
{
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

void DisplayOptions::CheckBox11Click()
{
    for (DataGrid *grid : widthAndFooterGrids())
        grid->setAutoFitWidths(box(QStringLiteral("CheckBox11"))->isChecked());
}

void DisplayOptions::CheckBox13Click()
{
    m_stockGrid.repaintCells();
}

// Freezing counts columns from the left and relies on Name and Grup being the first two. With both
// shown the count is 2, with Name hidden it is 1; while Grup is hidden neither branch applies and
// the count stays as it was.
void DisplayOptions::CheckBox14Click()
{
    if (!box(QStringLiteral("CheckBox14"))->isChecked()) {
        m_stockGrid.setFrozenColumnCount(0);
        return;
    }
    // The count is set only here: later changes of column visibility do not recompute it.
    const bool categoryShown = m_stockGrid.isColumnVisible(QStringLiteral("Name"));
    const bool nameShown = m_stockGrid.isColumnVisible(QStringLiteral("Grup"));
    if (categoryShown && nameShown)
        m_stockGrid.setFrozenColumnCount(2);
    else if (!categoryShown && nameShown)
        m_stockGrid.setFrozenColumnCount(1);
}

void DisplayOptions::CheckBox16Click()
{
    for (DataGrid *grid : widthAndFooterGrids())
        grid->setFooterRowCount(box(QStringLiteral("CheckBox16"))->isChecked() ? 1 : 0);
}
