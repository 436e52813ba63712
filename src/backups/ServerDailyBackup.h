#pragma once

#include <QString>

class Database;

// The daily backup in the server mode: the stock table of the server written into a table file of
// the folder mode's layout in the backup folder, named for the server's day of the table's last
// change, and made at start-up unless that day is the server's today. The day that names the copy
// and the rows it holds are read in one statement, so the copy holds the stock as it stood at the
// end of the day it names; the rows are streamed, never all in memory at once.
class ServerDailyBackup {
public:
    ServerDailyBackup(Database &database, QString backupFolder);

    // Returns the name of the copy written, empty when the table was last changed on the server's
    // today. A copy that cannot be made ends with a Failure; the backup folder then holds what it
    // held before (no partly written copy).
    QString make() const;

private:
    Database &m_database;
    QString m_backupFolder;
};
