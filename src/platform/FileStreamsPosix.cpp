/*
 * Gives a C stream a duplicate descriptor, so that fclose ends the duplicate and not the file's
 * own.
 */
#include "platform/FileStreams.h"

#include <QFileDevice>

#include <unistd.h>

namespace FileStreams {

Stream readerOf(const QFileDevice &file)
{
    const int descriptor = ::dup(file.handle());
    if (descriptor < 0)
        return nullptr;
    Stream stream(::fdopen(descriptor, "rb"));
    // A failed fdopen does not take the descriptor over, so it is closed here.
    if (!stream)
        ::close(descriptor);
    return stream;
}

} // namespace FileStreams
