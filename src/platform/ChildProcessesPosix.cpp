#include "platform/ChildProcesses.h"

#include <QProcess>

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace ChildProcesses {

void startTied(QProcess &process)
{
    process.setChildProcessModifier([] {
        // A process group of its own, which killTied ends as a whole; and the kernel kills the
        // process when its parent, this program, ends.
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.start();
}

void killTied(const QProcess &process)
{
    ::kill(-pid_t(process.processId()), SIGKILL);
}

bool hasEnded(qint64 processId)
{
    return ::kill(pid_t(processId), 0) != 0 && errno == ESRCH;
}

} // namespace ChildProcesses
