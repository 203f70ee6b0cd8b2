#include "platform/foundation/ManualClock.h"

#include "platform/foundation/RunLoop.h"

namespace velora::platform {

ManualClock::ManualClock(Date start) : wallStart_(start.secondsSince1970) {}

TimePoint ManualClock::now() const {
    return TimePoint(std::chrono::nanoseconds(elapsedNanos_.load()) + std::chrono::hours(24));
}

Date ManualClock::wallNow() const { return Date{wallStart_ + elapsedNanos_.load() / 1e9}; }

Duration ManualClock::realWaitUntil(TimePoint when) const {
    return when <= now() ? Duration::zero() : Duration::max();
}

void ManualClock::advance(Duration by) {
    elapsedNanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(by).count();
    RunLoop::wakeAll();
}

std::shared_ptr<ManualClock> ManualClock::install(Date start) {
    auto clock = std::make_shared<ManualClock>(start);
    Clock::install(clock);
    return clock;
}

}  // namespace velora::platform
