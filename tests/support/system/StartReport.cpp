/*
 * Carries a byte from a forked child to its parent over a pipe that must exist before the fork, so
 * that both processes hold its ends. The parent looks for the byte, either once or in a timed
 * loop, and keeps the time at which it first saw it.
 */
#include "support/system/StartReport.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

StartReport::StartReport() {
    int ends[2];
    // Non-blocking, so that startedAt() returns at once while the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the start report");
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

StartReport::~StartReport() {
    ::close(readEnd_);
    ::close(writeEnd_);
}

void StartReport::started() const {
    const char byte = 's';
    // Nothing to do when it cannot be told: the parent's patience runs out.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
}

std::optional<StartReport::Moment> StartReport::startedAt() {
    char byte;
    // Once the time is set the pipe is not read again, so bytes from later children change
    // nothing.
    if (!startedAt_ && ::read(readEnd_, &byte, 1) == 1) startedAt_ = std::chrono::steady_clock::now();
    return startedAt_;
}

bool StartReport::awaitStart(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!startedAt()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Whole milliseconds only: with 0.4 ms left the count is 0 and the wait ends.
        if (left.count() <= 0) return false;
        pollfd readable{readEnd_, POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
    return true;
}

}  // namespace velora::testsupport
