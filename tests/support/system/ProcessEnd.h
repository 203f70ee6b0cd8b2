#pragma once

#include <sys/types.h>

#include <chrono>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Waits for a process to end through a pidfd, which becomes readable as it
// ends: no polling. Works for any process, not only this one's children.
class ProcessEnd {
public:
    // Whether `pid` ended within `limit` (or was gone already). A child that
    // ended is left to be reaped.
    static bool await(pid_t pid, std::chrono::milliseconds limit);
};

}  // namespace velora::testsupport
