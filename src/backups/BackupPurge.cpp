/*
 * Deletes old copies, judging their age by the day in the name and not by file times.
 */
#include "backups/BackupPurge.h"

#include "backups/BackupNames.h"
#include "storage/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

BackupPurge::BackupPurge(QString backupFolder, const Clock &clock) : m_backupFolder(std::move(backupFolder)), m_clock(clock) {}

QStringList BackupPurge::run(int age) const
{
    // With today 31.01.2004 and age 5 this is 26.01.2004: that copy stays, 25.01.2004 goes.
    const QDate oldestKept = m_clock.today().addDays(-age);
    const QDir folder(m_backupFolder);
    QStringList deleted;
    for (const QString &name : BackupNames::entries(m_backupFolder)) {
        const std::optional<QDate> day = BackupNames::dayOf(name);
        const QString path = folder.filePath(name);
        // The listing takes in folders too, so one named like a copy is passed over.
        if (!day || *day >= oldestKept || QFileInfo(path).isDir())
            continue;
        if (QFile::remove(path))
            deleted << name;
    }
    return deleted;
}
