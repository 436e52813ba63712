#pragma once

#include <cstdio>
#include <memory>

class QFileDevice;

// C library streams over files this program has open, for C libraries that read a FILE.
namespace FileStreams {

struct Closer {
    void operator()(std::FILE *stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, Closer>;

// A stream that reads the open file through a handle of its own, so that closing it leaves the
// file open; null when the system gives none.
Stream readerOf(const QFileDevice &file);

} // namespace FileStreams
