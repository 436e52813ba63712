#pragma once

class QFileDevice;

// The locks other programs hold on a file.
namespace FileLocks {

// Whether another program holds a write lock on the open file, as the earlier program or a file
// server for it does while it writes. Asked without waiting, and without leaving a lock behind.
bool heldByAnotherProgram(const QFileDevice &file);

} // namespace FileLocks
