/*
 * Watches a folder with inotify and asks the caller's condition again after each wake-up until it
 * holds or time runs out. The events only wake the wait; their contents are not looked at.
 */
#include "tests/support/system/FolderChanges.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace velora::testsupport {

namespace {

// IN_MOVED_TO covers files written elsewhere and renamed into the folder. Deletions do not wake
// the wait.
constexpr std::uint32_t kChanges = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;

// Waits up to the deadline for events, and drops those that came.
void awaitEvents(int watch, std::chrono::steady_clock::time_point deadline) {
    // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of spinning with 0; kept from
    // going negative below, since poll takes a negative timeout as endless.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{watch, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0))) <= 0) return;
    alignas(inotify_event) char events[4096];
    while (::read(watch, events, sizeof events) > 0) {
    }
}

}  // namespace

bool FolderChanges::awaitUntil(const std::string& folder, const std::function<bool()>& holds,
                               std::chrono::milliseconds limit) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), kChanges) < 0) {
        if (watch >= 0) ::close(watch);
        throw std::runtime_error("FolderChanges: cannot watch " + folder);
    }
    // Watched before the first look, so that no change falls between the two.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool held = holds();
    while (!held && std::chrono::steady_clock::now() < deadline) {
        awaitEvents(watch, deadline);
        // Also asked after a wait that timed out, so a change at the last moment still counts.
        held = holds();
    }
    ::close(watch);
    return held;
}

}  // namespace velora::testsupport
