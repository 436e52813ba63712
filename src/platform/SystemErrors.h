#pragma once

// The error numbers of the system, as the table engine passes them on with its own failures.
namespace SystemErrors {

// Whether the error says that a disk, or a file that may grow no further, takes nothing more.
bool meansNoRoom(int systemError);

} // namespace SystemErrors
