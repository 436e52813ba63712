#pragma once

#include <QString>

// What a cell of a grid's filter row holds: the field of its column, the column's title for
// messages, the kind of value the cell takes, and the text typed in it.
struct FilterEntry {
    enum class Kind { None, List, Text, Number, Date };

    QString field;
    QString title;
    Kind kind = Kind::Text;
    QString text;
};
