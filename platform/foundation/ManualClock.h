#pragma once

#include <atomic>
#include <cstdint>

#include "platform/foundation/Clock.h"

namespace velora::platform {

// A clock that moves only when advanced, so tests see "0.3 s later" or
// "after 14 days" without sleeping. Advancing wakes every run loop, which then
// fires the timers that have come due, in order of their fire times.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date{1.7e9});

    TimePoint now() const override;
    Date wallNow() const override;
    Duration realWaitUntil(TimePoint when) const override;

    void advance(Duration by);
    void advanceSeconds(double s) { advance(seconds(s)); }

    // Installs a fresh manual clock and returns it.
    static std::shared_ptr<ManualClock> install(Date start = Date{1.7e9});

private:
    // The furthest monotonic time any manual clock of the process reached. A new
    // clock starts there, so that time never runs back when a clock replaces
    // another: a timer planned on the one before comes due at once, not
    // partway through the new clock's time.
    static std::atomic<std::int64_t> reachedNanos_;
    const std::int64_t startNanos_;
    std::atomic<std::int64_t> elapsedNanos_{0};
    double wallStart_;
};

}  // namespace velora::platform
