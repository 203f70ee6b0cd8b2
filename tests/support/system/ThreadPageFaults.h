#pragma once

#include <sys/resource.h>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The page faults the calling thread has taken so far that the system served
// from memory. A thread that fills a new buffer takes one for each page of it
// (a large picture's pixels are mapped afresh for it), so the count tells
// which thread did the filling.
inline long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

}  // namespace velora::testsupport
