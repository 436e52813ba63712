#pragma once

#include "gui/widgets/GridColumns.h"

#include <QList>
#include <QString>

#include <optional>

class RecordSetModel;

// The goods columns, written once for every grid that shows goods: the stock list, the pending
// invoice, the backup view and the lines of the journal. For each goods field (Name, Grup,
// Podgroup, Artikul, Firma, Strana, Kol, Price, Summa, Data) the table gives its caption, the
// form its values are shown in, and what the grids share: whether a title click sorts by it and
// its cell of the totals row. The table's filter cells, widths and tooltip are the stock list's;
// each other grid states where it differs.
namespace GoodsColumns {

using FilterCell = GridColumnSpec::FilterCell;

// What a goods column shows in the totals row: nothing, the label "Итого:" to the right, or the
// total the owner sets.
enum class Totals { None, Label, Sum };

// What one grid says of one of its goods columns, where it differs from the table.
struct Choice {
    QString field;
    std::optional<int> width = {}; // none: the stock list's; -1: the grid's default width
    QString caption = {};          // empty: the table's
    std::optional<FilterCell> filter = {};
    std::optional<Totals> totals = {};
    std::optional<bool> tooltipWhenNarrow = {};
};

// How a grid's goods columns take part in the rows under the titles and the cells.
struct Rows {
    bool filterCells = true; // false: no column has a filter cell
    bool totals = true;      // false: no column has a cell in the totals row
    bool totalsWrap = true;  // false: a total keeps to one line
};

// The caption of a goods field's column ("Категория" for Name); empty for a field outside the table.
QString caption(const QString &field);

// The columns of the stock list: the table as it stands, all its fields in its order.
QList<GridColumnSpec> stockListColumns();
// A grid's columns of the goods fields chosen, in the order given, each as the table gives it but
// for what its choice and the rows state.
QList<GridColumnSpec> columns(const QList<Choice> &choices, const Rows &rows = {});

// The model shows the values of the goods columns among `columns` in their forms: quantities as
// numbers, prices and sums as money, dates as dates. The other fields keep their forms.
void setForms(RecordSetModel &model, const QList<GridColumnSpec> &columns);

} // namespace GoodsColumns
