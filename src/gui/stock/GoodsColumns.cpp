/*
 * Turns one static table of goods fields into column descriptions for grids. Each choice of a
 * caller is looked up by its field name, what it leaves unset is filled from the table's entry,
 * and the row switches can then blank the filter and totals cells. The stock list takes the same
 * path with bare choices, so its columns are the table itself. Captions are translated at each
 * call, so they follow the translator installed at that moment.
 */
#include "gui/stock/GoodsColumns.h"

#include "gui/widgets/RecordSetModel.h"

#include <QCoreApplication>

namespace GoodsColumns {

namespace {

using Form = RecordSetModel::Form;

// A literal type, so the table can be constexpr. The caption is the untranslated source text:
// QT_TRANSLATE_NOOP only marks it, and translate() must look it up under the same context,
// "GoodsColumns".
struct Entry {
    const char *field;
    const char *caption;
    int stockListWidth = -1; // -1: the grid's default width
    FilterCell filter = FilterCell::None;
    Totals totals = Totals::None;
    Form form = Form::Text;
    bool sortable = true;
    bool tooltipWhenNarrow = false;
};

// The stock list's columns in its order. "Всего" is calculated, not stored: its title does not sort.
constexpr Entry table[] = {
    {.field = "Name",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Категория"),
     .stockListWidth = 94,
     .filter = FilterCell::List,
     .totals = Totals::Label},
    {.field = "Grup",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Наименование"),
     .stockListWidth = 181,
     .filter = FilterCell::Text,
     .totals = Totals::Sum},
    {.field = "Podgroup",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Раздел"),
     .stockListWidth = 121,
     .filter = FilterCell::List},
    {.field = "Artikul",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Артикул"),
     .stockListWidth = 115,
     .filter = FilterCell::Text,
     .tooltipWhenNarrow = true},
    {.field = "Firma", .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Фирма"), .stockListWidth = 114, .filter = FilterCell::List},
    {.field = "Strana",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Страна"),
     .stockListWidth = 119,
     .filter = FilterCell::List},
    {.field = "Kol", .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Кол-во"), .filter = FilterCell::Number, .form = Form::Number},
    {.field = "Price",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Цена за ед."),
     .filter = FilterCell::Number,
     .form = Form::Money},
    {.field = "Summa",
     .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Всего"),
     .totals = Totals::Sum,
     .form = Form::Money,
     .sortable = false},
    {.field = "Data", .caption = QT_TRANSLATE_NOOP("GoodsColumns", "Дата"), .filter = FilterCell::Date, .form = Form::Date},
};

// An exact, case-sensitive search. Null means a field outside the table, so callers test the
// result; the pointer stays valid because the table is static.
const Entry *entryOf(const QString &field)
{
    for (const Entry &entry : table) {
        if (field == QLatin1String(entry.field))
            return &entry;
    }
    return nullptr;
}

// The rows win over the choice, and the choice over the entry: with rows.filterCells false, even a
// choice of FilterCell::List gives None. A width of -1 in a choice is a value of its own and does
// not fall back to the entry's.
GridColumnSpec column(const Entry &entry, const Choice &choice, const Rows &rows)
{
    GridColumnSpec column{
        .field = choice.field,
        .title = choice.caption.isEmpty() ? QCoreApplication::translate("GoodsColumns", entry.caption) : choice.caption,
        .width = choice.width.value_or(entry.stockListWidth),
        .filter = rows.filterCells ? choice.filter.value_or(entry.filter) : FilterCell::None,
        .sortable = entry.sortable,
        .tooltipWhenNarrow = choice.tooltipWhenNarrow.value_or(entry.tooltipWhenNarrow),
    };
    // Price has no totals in the table, yet a choice of Sum gives it a sum cell as long as
    // rows.totals is true.
    switch (rows.totals ? choice.totals.value_or(entry.totals) : Totals::None) {
    case Totals::None: break;
    case Totals::Label:
        column.footer = GridColumnSpec::Footer::StaticText;
        column.footerText = QCoreApplication::translate("GoodsColumns", "Итого:");
        column.footerAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Totals::Sum:
        column.footer = GridColumnSpec::Footer::Sum;
        column.footerWordWrap = rows.totalsWrap;
        break;
    }
    return column;
}

} // namespace

QString caption(const QString &field)
{
    const Entry *entry = entryOf(field);
    return entry ? QCoreApplication::translate("GoodsColumns", entry->caption) : QString();
}

QList<GridColumnSpec> stockListColumns()
{
    QList<GridColumnSpec> columns;
    for (const Entry &entry : table)
        columns << column(entry, {.field = QString::fromLatin1(entry.field)}, {});
    return columns;
}

QList<GridColumnSpec> columns(const QList<Choice> &choices, const Rows &rows)
{
    QList<GridColumnSpec> columns;
    for (const Choice &choice : choices) {
        const Entry *entry = entryOf(choice.field);
        // Checked in debug builds only. Elsewhere an unknown field still yields a bare column, so
        // the result keeps one column for each choice, in the same order.
        Q_ASSERT_X(entry, "GoodsColumns::columns", "a field outside the table of the goods columns");
        columns << (entry ? column(*entry, choice, rows) : GridColumnSpec{.field = choice.field});
    }
    return columns;
}

void setForms(RecordSetModel &model, const QList<GridColumnSpec> &columns)
{
    for (const GridColumnSpec &column : columns) {
        // Text entries are skipped, not set, so a form the model already has for such a field
        // stays.
        if (const Entry *entry = entryOf(column.field); entry && entry->form != Form::Text)
            model.setForm(column.field, entry->form);
    }
}

} // namespace GoodsColumns
