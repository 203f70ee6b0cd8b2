/*
 * Supplies monotonic time that can be held still and stepped by hand, while wall time stays the
 * system's. One mutex guards the pinned state and the offset; nowLocked() expects it to be held
 * already.
 */
#include "tools/screens/SceneClock.h"

#include "platform/foundation/RunLoop.h"

namespace velora::screens {

std::shared_ptr<SceneClock> SceneClock::install() {
    auto clock = std::make_shared<SceneClock>();
    Clock::install(clock);
    return clock;
}

TimePoint SceneClock::nowLocked() const { return pinned_ ? pinnedAt_ : std::chrono::steady_clock::now() + offset_; }

TimePoint SceneClock::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

Date SceneClock::wallNow() const { return system_.wallNow(); }

Duration SceneClock::realWaitUntil(TimePoint when) const {
    std::lock_guard lock(mutex_);
    const TimePoint current = nowLocked();
    if (when <= current) return Duration::zero();
    // While pinned, no real wait can reach a later time, so the wait is unbounded and step() has
    // to end it.
    return pinned_ ? Duration::max() : when - current;
}

void SceneClock::pin() {
    std::lock_guard lock(mutex_);
    pinnedAt_ = nowLocked();
    pinned_ = true;
}

void SceneClock::step(Duration by) {
    {
        std::lock_guard lock(mutex_);
        pinnedAt_ += by;
    }
    // Woken after the lock is released, since the run loops ask this clock for the time.
    RunLoop::wakeAll();
}

void SceneClock::unpin() {
    std::lock_guard lock(mutex_);
    // Carries on from the pinned time without a jump: pinned at 10 s with the steady clock at 13
    // s, the offset is -3 s.
    offset_ = pinnedAt_ - std::chrono::steady_clock::now();
    pinned_ = false;
}

bool SceneClock::isPinned() const {
    std::lock_guard lock(mutex_);
    return pinned_;
}

}  // namespace velora::screens
