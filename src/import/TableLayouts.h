#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class ParadoxTable;

// How the columns of our tables are filled from the fields of the earlier program's tables.
namespace TableLayouts {

enum class Kind {
    Key,      // the table's own key, kept as it is: a whole number
    Integer,  // a whole number (the header an invoice line belongs to)
    Text,     // Windows-1251 text
    Real,     // a number or money amount
    Date,     // 'YYYY-MM-DD'
    DateTime, // 'YYYY-MM-DD HH:MM:SS'
};

struct Column {
    const char *name;
    Kind kind;
};

struct Layout {
    const char *fileName; // the table file in our schema whose statements make the table
    const char *table;
    std::vector<Column> columns;
};

const Layout &stock();          // ZarvoBase.DB, and every backup copy
const Layout &invoiceHeaders(); // Invoice1.DB
const Layout &invoiceLines();   // Invoice2.DB
const Layout &working();        // Temp.db

// The field of the Paradox table that fills each column, in the order of the layout's columns.
// A missing column, a field of a kind that cannot hold the column's values, or a field that no
// column takes (its values would be lost) ends with a Failure naming the file and the fields.
struct Mapping {
    const Layout *layout = nullptr;
    std::vector<int> fieldOfColumn; // index into the table's fields
    int keyColumn = -1;
};
Mapping map(const ParadoxTable &table, const Layout &layout);

// The value of one column of a raw record: NULL for an empty field (all its bytes zero). A value
// that cannot be stored as it is (a text outside the code page, a number that is none, a date
// outside the calendar) ends with a Failure naming the file, the column and the record's key.
QVariant value(const ParadoxTable &table, const Mapping &mapping, int column, const char *record);

} // namespace TableLayouts
