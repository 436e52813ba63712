#include "platform/SystemErrors.h"

#include <cerrno>

namespace SystemErrors {

bool meansNoRoom(int systemError)
{
    // A full disk, a user's quota used up, a file at the largest size the system allows.
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

} // namespace SystemErrors
