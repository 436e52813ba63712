#include "storage/FailureCauses.h"

#include "platform/SystemErrors.h"
#include "storage/SqliteHandle.h"

#include <QFileDevice>
#include <QObject>

#include <sqlite3.h>

namespace FailureCauses {

QString noRoom()
{
    return QObject::tr("на диске нет места");
}

QString ofEngine(int resultCode, int systemError)
{
    // A write the system refused for want of room reaches the engine as a write error; a file
    // that may grow no further is as full as its disk.
    const bool refusedForRoom = SystemErrors::meansNoRoom(systemError);
    switch (resultCode & 0xff) {
    case SQLITE_FULL: return noRoom();
    case SQLITE_IOERR: return refusedForRoom ? noRoom() : QString();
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

int systemErrorOf(const QSqlDriver *driver)
{
    sqlite3 *connection = sqliteHandleOf(driver);
    return connection ? sqlite3_system_errno(connection) : 0;
}

QString ofWrite(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::ResourceError: return noRoom();
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError: return QObject::tr("в папке нельзя создать файл (%1)").arg(file.errorString());
    default: break;
    }
    return QObject::tr("ошибка записи (%1)").arg(file.errorString());
}

} // namespace FailureCauses
