#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// This process's memory as /proc/self reports it, for the benchmarks.
class ProcessMemory {
public:
    // A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when absent.
    static long statusKiB(const std::string& field);
    // Starts the high-water mark (VmHWM) again from the current size.
    static void resetPeak();
};

}  // namespace velora::testsupport
