/*
 * Waits with poll() on a pidfd until the process ends or the limit passes.
 */
#include "tests/support/system/ProcessEnd.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velora::testsupport {

bool ProcessEnd::await(pid_t pid, std::chrono::milliseconds limit) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // ESRCH means the process is gone already; other failures count as not ended.
    if (pidfd < 0) return errno == ESRCH;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int ready = 0;
    do {
        // Rounded up, so that 0.4 ms left waits 1 ms instead of giving up early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{pidfd, POLLIN, 0};
        ready = ::poll(&watched, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    ::close(pidfd);
    return ready > 0;
}

}  // namespace velora::testsupport
