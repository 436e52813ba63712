/*
 * Turns the error a file device currently holds into a translated cause.
 */
#include "storage/FileCause.h"

#include <QFileDevice>
#include <QObject>

QString writeCauseOf(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::ResourceError: return QObject::tr("на диске нет места");
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError: return QObject::tr("в папке нельзя создать файл (%1)").arg(file.errorString());
    default: break;
    }
    // NoError also ends up here, so call this only after a failure.
    return QObject::tr("ошибка записи (%1)").arg(file.errorString());
}
