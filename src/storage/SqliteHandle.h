#pragma once

#include <QSqlDriver>
#include <QVariant>

struct sqlite3;

// The SQLite connection behind a Qt SQLite driver; null for another driver, or none.
inline sqlite3 *sqliteHandleOf(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
