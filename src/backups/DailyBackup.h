#pragma once

#include <QString>

#include <chrono>

class Clock;

// The daily backup: a copy of the stock table file in the backup folder, named for the day the
// table was last changed, made at start-up unless that day is today. A further start on a later
// day without a change in between writes the same copy again under the same name.
class DailyBackup {
public:
    DailyBackup(QString stockTablePath, QString backupFolder, const Clock &clock, std::chrono::milliseconds busyTimeout);

    // Returns the name of the copy written, empty when the table was last changed today. A copy
    // that cannot be made ends with a Failure; the backup folder then holds what it held before
    // (no partly written copy).
    QString make() const;

private:
    QString m_stockTablePath;
    QString m_backupFolder;
    const Clock &m_clock;
    std::chrono::milliseconds m_busyTimeout;
};
