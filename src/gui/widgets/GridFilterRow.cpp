/*
 * Builds an input cell for each column that filters, lays the cells over their columns and tells
 * when the filter is to be applied. setColumns() makes the cells and the column descriptions in
 * the same order, so one column number finds both; a column without a filter has a null cell. The
 * typed texts live only in the widgets and are read when asked for. Enter in a cell or a pick from
 * a drop-down emits applied(), while setting or clearing texts from code does not.
 */
#include "gui/widgets/GridFilterRow.h"

#include "gui/widgets/ListText.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

QString cellText(const QWidget *cell)
{
    // A null cell fails both casts and gives an empty text, so callers need not check for one.
    // setCellText() likewise does nothing with it.
    if (const auto *edit = qobject_cast<const QLineEdit *>(cell))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(cell))
        return combo->currentText();
    return {};
}

void setCellText(QWidget *cell, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(cell))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(cell))
        combo->setEditText(text);
}

bool isEnterKey(const QEvent *event)
{
    // The type is checked first because the cast below is valid only for a key event.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

GridFilterRow::GridFilterRow(QWidget *grid)
    : GridBand(QStringLiteral("filterRow"), QStringLiteral("Строка фильтра"), QStringLiteral("filter"), grid)
{
}

void GridFilterRow::setColumns(const QList<GridColumnSpec> &setups)
{
    QList<QWidget *> cells;
    m_columns.clear();
    for (const GridColumnSpec &setup : setups) {
        // The text stays empty here; entries() fills it into a copy.
        m_columns << FilterEntry{setup.field, setup.title, setup.filter, {}};
        QWidget *cell = nullptr;
        if (setup.filter == GridColumnSpec::FilterCell::List) {
            auto *combo = new QComboBox(scrollingCells());
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert); // typed texts must not land in the owner's model
            // The cell is as wide as its column: no need to read every value of a long list to size it.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setCurrentIndex(-1);
            connect(combo, &QComboBox::activated, this, &GridFilterRow::applied);
            // Events may arrive at the inner line edit as well as at the drop-down, the wheel for
            // one, so both are watched and eventFilter() takes them for the same column.
            combo->lineEdit()->installEventFilter(this);
            cell = combo;
        } else if (setup.filter != GridColumnSpec::FilterCell::None) {
            cell = new QLineEdit(scrollingCells());
        }
        if (cell) {
            cell->setObjectName(QStringLiteral("filter_") + setup.field);
            cell->setAccessibleName(QStringLiteral("Фильтр: ") + setup.shownTitle());
            cell->installEventFilter(this);
            cell->hide();
        }
        // A null is added too: leaving it out would shift the later cells against their columns.
        cells << cell;
    }
    setCells(std::move(cells));
}

void GridFilterRow::setRowVisible(bool visible)
{
    m_rowVisible = visible;
}

int GridFilterRow::bandHeight() const
{
    int height = 0;
    if (!m_rowVisible)
        return height;
    // The size hints are asked, not the present sizes, so the height is known before the cells are
    // laid out. Hints of 22 and 24 give 24.
    for (const QWidget *cell : cells()) {
        if (cell)
            height = std::max(height, cell->sizeHint().height());
    }
    return height;
}

void GridFilterRow::place(const QRect &band, bool titlesShown, const QList<GridCellPlace> &places, int frozenWidth)
{
    setGeometry(band);
    // The scrolling cells start where the frozen area ends, as the footer's do.
    placeCells(places, 0, frozenWidth, band.width());
    setVisible(band.height() > 0 && titlesShown);
}

void GridFilterRow::setListModel(int column, QAbstractItemModel *model, int modelColumn)
{
    auto *combo = qobject_cast<QComboBox *>(cell(column));
    if (!combo || !model)
        return;
    // Changing the model and the current index can replace the text in the edit field, so it is
    // saved first and put back last, after the index is cleared.
    const QString text = combo->currentText();
    combo->setModel(model);
    combo->setModelColumn(modelColumn);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    // The filter cell keeps what the user typed.
    keepTextWhileListChanges(*combo);
}

QString GridFilterRow::text(int column) const
{
    return cellText(cell(column));
}

void GridFilterRow::setText(int column, const QString &text)
{
    setCellText(cell(column), text);
}

QMap<QString, QString> GridFilterRow::texts() const
{
    QMap<QString, QString> texts;
    for (int column = 0; column < m_columns.size(); ++column) {
        const QString text = cellText(cell(column));
        if (!text.isEmpty())
            texts.insert(m_columns[column].field, text);
    }
    return texts;
}

QList<FilterEntry> GridFilterRow::entries() const
{
    QList<FilterEntry> entries;
    for (int column = 0; column < m_columns.size(); ++column) {
        // A copy is filled, so the stored description keeps no text. Unlike texts(), the result
        // includes cells that are empty.
        FilterEntry entry = m_columns[column];
        if (entry.kind == FilterEntry::Kind::None)
            continue;
        entry.text = cellText(cell(column));
        entries << entry;
    }
    return entries;
}

void GridFilterRow::clearTexts()
{
    for (QWidget *cell : cells())
        setCellText(cell, {});
}

void GridFilterRow::chainTabOrder(QWidget *next)
{
    // Neighbours are linked in pairs, skipping columns without a cell: cells for columns 0 and 2
    // give 0, 2, next. With no cells at all the tab order is left alone.
    QWidget *previous = nullptr;
    for (QWidget *cell : cells()) {
        if (!cell)
            continue;
        if (previous)
            setTabOrder(previous, cell);
        previous = cell;
    }
    if (previous)
        setTabOrder(previous, next);
}

bool GridFilterRow::eventFilter(QObject *watched, QEvent *event)
{
    for (int column = 0; column < cells().size(); ++column) {
        QWidget *cell = cells()[column];
        auto *combo = qobject_cast<QComboBox *>(cell);
        // A cell matches by itself or, for a drop-down, by its inner line edit. An event of any
        // other object runs through the loop and goes to the base class.
        if (!cell || (watched != cell && !(combo && watched == combo->lineEdit())))
            continue;
        if (isEnterKey(event)) {
            emit applied();
            return true; // the Enter is the filter's; it must not reach the table or a dialog
        }
        // The focus event is only reported, not consumed: the cell still needs it to take the
        // focus.
        if (event->type() == QEvent::FocusIn)
            emit cellFocused(column);
        if (event->type() == QEvent::Wheel && combo && !combo->hasFocus())
            return true; // scrolling over the grid must not change a filter on the way
        // A cell's other events go on to the cell itself; the base class filter does not see them.
        return false;
    }
    return GridBand::eventFilter(watched, event);
}
