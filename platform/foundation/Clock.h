#pragma once

#include <chrono>
#include <memory>

#include "platform/foundation/Value.h"

namespace velora::platform {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

// Seconds, as delays and time-outs are written ("0.3 s", "20 seconds"), to a
// Duration.
Duration seconds(double s);
double toSeconds(Duration d);

// The time source of every timer, delay and time-out. The system clock is in
// force unless a test installs a ManualClock. Thread-safe.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time, for timers and time-outs.
    virtual TimePoint now() const = 0;
    // Calendar time, for dates.
    virtual Date wallNow() const = 0;
    // How long a run loop may sleep in real time before a timer due at `when`
    // fires; a manual clock never fires by itself, so it answers "forever".
    virtual Duration realWaitUntil(TimePoint when) const = 0;

    static Clock& current();
    // Installs a clock for the whole process; nullptr restores the system clock.
    // Installed clocks stay alive until the process ends.
    static void install(std::shared_ptr<Clock> clock);
};

}  // namespace velora::platform
