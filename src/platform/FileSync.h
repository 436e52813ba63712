#pragma once

#include <QString>

class QFileDevice;

// Writing out to the disk what the system still holds in memory of a file, so that the file is
// whole there before it is renamed into place or reported written.
namespace FileSync {

// The data of a file this program has open. Returns the system's words for a failure, empty on
// success.
QString flushOpenFile(const QFileDevice &file);
// The data of a file, or the entries of a folder, named by its path: false when it cannot be
// opened or written out.
bool flushToDisk(const QString &path);

} // namespace FileSync
