#include "storage/EngineCause.h"

#include <QObject>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>

namespace EngineCause {

QString of(int resultCode, int systemError)
{
    // A write the system refused for want of room reaches the engine as a write error; a file
    // that may grow no further is as full as its disk.
    const bool noRoom = systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
    switch (resultCode & 0xff) {
    case SQLITE_FULL: return QObject::tr("на диске нет места");
    case SQLITE_IOERR: return noRoom ? QObject::tr("на диске нет места") : QString();
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QObject::tr("файл занят другой рабочей станцией");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QObject::tr("файл повреждён или не является файлом базы данных");
    case SQLITE_CANTOPEN: return QObject::tr("файл не открывается");
    case SQLITE_READONLY:
    case SQLITE_PERM: return QObject::tr("запись запрещена");
    default: break;
    }
    return {};
}

int systemError(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return 0;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    return connection ? sqlite3_system_errno(connection) : 0;
}

} // namespace EngineCause
