#include "platform/FileSync.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace FileSync {

QString flushOpenFile(const QFileDevice &file)
{
    if (::fsync(file.handle()) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool flushToDisk(const QString &path)
{
    // A folder is opened for reading like a file; its fsync writes out its entries.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return synced;
}

} // namespace FileSync
