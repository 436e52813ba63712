#pragma once

#include "storage/Failure.h"

#include <QDateTime>
#include <QString>

#include <chrono>

struct sqlite3;

// A consistent copy of one table file. Making the object opens the file read-only and takes a
// read lock on it, which it holds until it goes: no other connection can write the file
// meanwhile, so its last-modification time and the pages copied belong to one state of the table.
// The file itself is never written, so its modification time stays as it was.
class TableFileCopy {
public:
    // Waits up to busyTimeout for a writer of another workstation; a missing or foreign file, or
    // one that stays locked, ends with a Failure naming it.
    TableFileCopy(QString source, std::chrono::milliseconds busyTimeout);
    ~TableFileCopy();
    TableFileCopy(const TableFileCopy &) = delete;
    TableFileCopy &operator=(const TableFileCopy &) = delete;

    // When the file was last changed, read under the lock.
    const QDateTime &sourceModified() const { return m_modified; }

    // Writes the copy into a new file of its own under a temporary name beside target, then
    // renames it to target: whatever entry has that name, a file or a link, is replaced, and
    // nothing a link points to is ever written. A failure (a full disk, a folder that cannot be
    // written) ends with a Failure and removes the temporary file: target is either the whole
    // copy or what it was before.
    void writeTo(const QString &target) const;

    // The pieces of writing a copy, for copies made otherwise (the rows of a server's table):
    // the copy is written into a new file of this name beside target, whole on the disk, ...
    static QString temporaryName(const QString &target);
    // ... then takes target's name in one step, replacing whatever entry has it, a link included,
    // and writing through none. A failure removes the temporary file and ends with writeFailure.
    static void putInPlace(const QString &temporary, const QString &target);
    // Removes the temporary file of a copy and what the engine left beside it.
    static void removeTemporary(const QString &temporary);
    // The failure of a copy that could not be written, with its cause.
    static Failure writeFailure(const QString &target, const QString &cause);

private:
    // The file's bytes, which no writer can change while the lock is held.
    void writeBytes(const QString &target) const;
    // A file in write-ahead-log mode: its pages, wherever they stand, through the engine's backup.
    void writeThroughEngine(const QString &target) const;

    QString m_source;
    QDateTime m_modified;
    sqlite3 *m_connection = nullptr;
    bool m_pagesInLog = false;
};
