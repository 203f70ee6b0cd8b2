#pragma once

#include <functional>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A child process that a crash test forks and that ends killed (SIGKILL).
// A child forked from a process with other threads may hang for good at its
// first allocation when another thread held the sanitizer allocator's lock at
// the fork (that allocator has no fork handling). Such a child, which neither
// ends nor lets the parent see what it waits for within a minute, is killed;
// when `untouched()` shows it changed nothing, the fork is tried again.
class ForkedChild {
public:
    // Runs `body` (which must not return) in a child. The child ends by
    // itself, or is killed once `seenEnough()` holds in the parent. Returns
    // its wait status.
    static int run(const std::function<void()>& body, const std::function<bool()>& seenEnough,
                   const std::function<bool()>& untouched);
};

}  // namespace velora::testsupport
