#include "platform/ErrorOutput.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace ErrorOutput {

namespace {

// The standard error's descriptor points at /dev/null while the object lives, and at what it
// pointed to before afterwards.
class Silenced {
public:
    Silenced()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~Silenced()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    Silenced(const Silenced &) = delete;
    Silenced &operator=(const Silenced &) = delete;

private:
    int m_saved = -1;
};

} // namespace

void runSilenced(const std::function<void()> &call)
{
    const Silenced silenced;
    call();
}

} // namespace ErrorOutput
