#include "platform/foundation/ManualClock.h"

#include <chrono>

#include "platform/foundation/RunLoop.h"

namespace velora::platform {

namespace {

// Past a real steady clock's time on a machine up for less than a day, so
// that what a test planned on the real clock comes due at once on a manual one.
constexpr std::int64_t kFirstStartNanos = std::chrono::nanoseconds(std::chrono::hours(24)).count();

}  // namespace

std::atomic<std::int64_t> ManualClock::reachedNanos_{kFirstStartNanos};

ManualClock::ManualClock(Date start) : startNanos_(reachedNanos_.load()), wallStart_(start.secondsSince1970) {}

TimePoint ManualClock::now() const {
    return TimePoint(std::chrono::nanoseconds(startNanos_ + elapsedNanos_.load()));
}

Date ManualClock::wallNow() const { return Date{wallStart_ + elapsedNanos_.load() / 1e9}; }

Duration ManualClock::realWaitUntil(TimePoint when) const {
    return when <= now() ? Duration::zero() : Duration::max();
}

void ManualClock::advance(Duration by) {
    const std::int64_t reached =
        startNanos_ + (elapsedNanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(by).count());
    for (std::int64_t before = reachedNanos_.load(); before < reached;) {
        if (reachedNanos_.compare_exchange_weak(before, reached)) break;
    }
    RunLoop::wakeAll();
}

std::shared_ptr<ManualClock> ManualClock::install(Date start) {
    auto clock = std::make_shared<ManualClock>(start);
    Clock::install(clock);
    return clock;
}

}  // namespace velora::platform
