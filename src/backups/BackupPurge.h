#pragma once

#include <QString>
#include <QStringList>

class Clock;

// The purge of old backup copies, right after the daily backup: with the backup age N, a copy
// named for the day N days before today stays and one named for an earlier day is deleted.
// Entries whose names begin with no date are no copies of ours: they are left as they are, and
// so is a copy that cannot be deleted.
class BackupPurge {
public:
    BackupPurge(QString backupFolder, const Clock &clock);

    // Returns the names deleted.
    QStringList run(int age) const;

private:
    QString m_backupFolder;
    const Clock &m_clock;
};
