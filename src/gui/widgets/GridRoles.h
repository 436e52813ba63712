#pragma once

#include <Qt>

// Roles through which a grid model tells the shared data grid what it shows.
namespace GridRoles {
// headerData(section, Qt::Horizontal, FieldNameRole): the field name of the column ("Name", "Kol").
inline constexpr int FieldNameRole = Qt::UserRole + 1;
// data(index, RawValueRole): the stored value of a cell, unformatted (QVariant of the table's type).
inline constexpr int RawValueRole = Qt::UserRole + 2;
} // namespace GridRoles
