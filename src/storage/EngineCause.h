#pragma once

#include <QString>

class QSqlDriver;

// The causes of the table engine's failures in the words of the program's messages, the one
// place that turns the engine's result codes into them.
namespace EngineCause {

// The cause of a failure with the engine's result code (primary or extended) and the system's
// error number behind it (0 when not known); empty for a failure these words do not name.
QString of(int resultCode, int systemError);

// The system's error number behind the last failure on the connection of a driver, 0 when none.
int systemError(const QSqlDriver *driver);

} // namespace EngineCause
