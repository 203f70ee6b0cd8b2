#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/foundation/Clock.h"

namespace velora::platform {

// A counting semaphore: wait() takes one unit, waiting while none is left;
// signal() gives one back and wakes one waiter. Time-outs are real time: they
// bound how long a thread blocks and do not follow the manual clock.
// Thread-safe.
class DispatchSemaphore {
public:
    static constexpr Duration kForever = Duration::max();

    explicit DispatchSemaphore(long value) : value_(value) {}
    DispatchSemaphore(const DispatchSemaphore&) = delete;
    DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

    // True when a unit was taken, false when the time-out passed first.
    bool wait(Duration timeout = kForever);
    void signal();

private:
    std::mutex mutex_;
    std::condition_variable available_;
    long value_;
};

}  // namespace velora::platform
