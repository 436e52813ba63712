#pragma once

#include <QString>

class QFileDevice;
class QSqlDriver;

// The causes of failures in the words of the program's messages ("на диске нет места"), for the
// line under a message that names the file or its folder: the one place that words them.
namespace FailureCauses {

// A disk, or a file, that takes nothing more.
QString noRoom();

// The cause of a table engine failure with its result code (primary or extended) and the system's
// error number behind it (0 when not known); empty for a failure these words do not name.
QString ofEngine(int resultCode, int systemError);
// The system's error number behind the last failure on the connection of a driver, 0 when none.
int systemErrorOf(const QSqlDriver *driver);

// Why a file could not be created or written.
QString ofWrite(const QFileDevice &file);

} // namespace FailureCauses
