#include "platform/FileLocks.h"

#include <QFileDevice>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace FileLocks {

bool heldByAnotherProgram(const QFileDevice &file)
{
    // Either kind of lock may be held: a record lock (fcntl) or a whole-file lock (flock).
    const int descriptor = file.handle();
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(descriptor, LOCK_UN);
    return false;
}

} // namespace FileLocks
