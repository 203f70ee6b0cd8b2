#pragma once

#include <chrono>
#include <optional>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The report of a forked child that its work has begun, through a pipe, for
// crash tests that kill it at random moments: they count those moments from
// the report, not from the fork, so that a slow machine (the fork, the
// sanitizers' start-up, the child opening its stores) only slows the test
// down and never leaves the child less time to work. Made before the fork;
// the child calls started(), the parent asks startedAt() or awaitStart().
// One report serves the children of several forks; the first report counts.
class StartReport {
public:
    using Moment = std::chrono::steady_clock::time_point;

    StartReport();
    ~StartReport();
    StartReport(const StartReport&) = delete;
    StartReport& operator=(const StartReport&) = delete;

    // In the child: its work begins now.
    void started() const;
    // In the parent, without waiting: when the report was first seen;
    // nothing before it came.
    std::optional<Moment> startedAt();
    // In the parent: waits up to `patience` for the report; whether it came.
    bool awaitStart(std::chrono::milliseconds patience);

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::optional<Moment> startedAt_;
};

}  // namespace velora::testsupport
