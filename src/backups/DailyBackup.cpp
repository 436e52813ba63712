#include "backups/DailyBackup.h"

#include "backups/BackupNames.h"
#include "storage/Clock.h"
#include "storage/TableFileCopy.h"

#include <QDir>

#include <utility>

DailyBackup::DailyBackup(QString stockTablePath, QString backupFolder, const Clock &clock, std::chrono::milliseconds busyTimeout)
    : m_stockTablePath(std::move(stockTablePath)), m_backupFolder(std::move(backupFolder)), m_clock(clock),
      m_busyTimeout(busyTimeout)
{
}

QString DailyBackup::make() const
{
    // The table is read-locked from here on, so the day of its last change is the day of the rows copied.
    const TableFileCopy copy(m_stockTablePath, m_busyTimeout);
    const QDate changed = copy.sourceModified().date();
    if (changed == m_clock.today())
        return {};
    const QString name = BackupNames::forDay(changed);
    copy.writeTo(QDir(m_backupFolder).filePath(name));
    return name;
}
