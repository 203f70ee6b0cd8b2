#pragma once

#include <memory>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/SystemClock.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The clock of the scenes, so that each picture is the same on every run:
// the system's, except that monotonic time stands while pinned and then
// moves only by the scene's steps, so that what is measured over it (a
// speed) and what it times (spinners, bars) come out the same.
// Thread-safe.
class SceneClock final : public Clock {
public:
    static std::shared_ptr<SceneClock> install();

    TimePoint now() const override;
    Date wallNow() const override;
    Duration realWaitUntil(TimePoint when) const override;

    // Monotonic time stands from now on.
    void pin();
    // Moves the standing time on by `by`; timers due by then fire.
    void step(Duration by);
    // Monotonic time runs again from where it stands.
    void unpin();
    bool isPinned() const;

private:
    SystemClock system_;
    mutable std::mutex mutex_;
    bool pinned_ = false;
    TimePoint pinnedAt_;
    Duration offset_{};

    TimePoint nowLocked() const;
};

}  // namespace velora::screens
