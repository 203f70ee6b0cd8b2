#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"

namespace velora::platform {

// A one-shot or repeating timer on a run loop. Created by RunLoop::addTimer;
// fires on that loop's thread. invalidate() may be called from any thread and
// stops every later firing.
//
// A repeating timer that falls behind (its loop busy or not running) does not
// make up the firings it missed: it fires once when its loop gets to it. Its
// next firing keeps the original schedule, one interval after the due time,
// when that is still ahead; when a whole interval or more was lost, it comes
// one interval after the late firing.
class Timer {
public:
    using Action = std::function<void(Timer&)>;

    Timer(Duration interval, bool repeats, Action action)
        : interval_(interval), repeats_(repeats), action_(std::move(action)) {}

    void invalidate() {
        if (valid_.exchange(false) && invalidations_) ++*invalidations_;
    }
    bool isValid() const { return valid_; }
    bool repeats() const { return repeats_; }
    Duration interval() const { return interval_; }

private:
    friend class RunLoop;
    friend class TimerQueue;
    Duration interval_;
    bool repeats_;
    Action action_;
    std::atomic<bool> valid_{true};
    // The count of the queue that holds the timer, so that it sweeps it out.
    std::shared_ptr<std::atomic<std::size_t>> invalidations_;
};
using TimerRef = std::shared_ptr<Timer>;

}  // namespace velora::platform
