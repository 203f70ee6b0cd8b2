#pragma once

#include <chrono>
#include <functional>

#include "platform/foundation/Timer.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// Calls back once, on the main run loop, when the launch has settled: no
// HTTP exchange of the process in progress for kQuietPeriod (the gap
// between one request and the next it leads to), or `longestWait` after it
// was made, whichever comes first. Nothing once it is gone. Main thread only.
class SettledLaunch {
public:
    static constexpr auto kQuietPeriod = std::chrono::milliseconds(300);
    static constexpr auto kCheckInterval = std::chrono::milliseconds(50);
    static constexpr auto kLongestWait = std::chrono::seconds(10);

    explicit SettledLaunch(std::function<void()> settled, Duration longestWait = kLongestWait);
    ~SettledLaunch();
    SettledLaunch(const SettledLaunch&) = delete;
    SettledLaunch& operator=(const SettledLaunch&) = delete;

private:
    void check();

    std::function<void()> settled_;
    const TimePoint deadline_;
    TimePoint lastBusy_;
    TimerRef timer_;
};

}  // namespace velora::platform::ui::window
