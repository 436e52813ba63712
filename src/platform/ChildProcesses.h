#pragma once

#include <QtGlobal>

class QProcess;

// The processes this program starts, and how they end.
namespace ChildProcesses {

// Starts the process tied to this program: it and whatever it starts in turn end with this
// program however this program ends, a crash included. The caller waits for the start.
void startTied(QProcess &process);
// Kills at once, without asking, a process started tied and all it has started.
void killTied(const QProcess &process);

// Whether no process with the id runs any more, such as one started detached that has ended.
bool hasEnded(qint64 processId);

} // namespace ChildProcesses
