#pragma once

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/foundation/RunLoop.h"

// How late a task due every few milliseconds on the main loop runs: what a
// tap would wait for. "Longest" is the most it came late; "over 100 ms",
// how often it came later than that.
class StallProbe {
public:
    explicit StallProbe(std::chrono::milliseconds every = std::chrono::milliseconds(5)) : every_(every) { schedule(); }
    ~StallProbe() { *alive_ = false; }
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    double longestMs() const { return longest_.count(); }
    int over100Ms() const { return over100Ms_; }

private:
    using Clocked = std::chrono::steady_clock;

    std::chrono::milliseconds every_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::chrono::duration<double, std::milli> longest_{};
    int over100Ms_ = 0;

    void schedule() {
        const auto due = Clocked::now() + every_;
        velora::platform::RunLoop::main().performAfter(every_, [this, due, alive = alive_] {
            if (!*alive) return;
            const std::chrono::duration<double, std::milli> late = Clocked::now() - due;
            longest_ = std::max(longest_, late);
            if (late > std::chrono::milliseconds(100)) ++over100Ms_;
            schedule();
        });
    }
};
