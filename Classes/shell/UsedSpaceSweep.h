#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Timer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The sweep of the master list's used-space bar after a fresh sign-in: from
// full down to the used share, a small step each tick of a run-loop timer,
// the bar set to the share itself at the end. Make it with std::make_shared;
// the timer ends when this goes. Main thread only.
class UsedSpaceSweep : public std::enable_shared_from_this<UsedSpaceSweep> {
public:
    static constexpr double kTickSeconds = 0.015;
    static constexpr float kStep = 0.003f;

    // `showOnBar` sets the bar to a value.
    explicit UsedSpaceSweep(std::function<void(float)> showOnBar) : showOnBar_(std::move(showOnBar)) {}
    UsedSpaceSweep(const UsedSpaceSweep&) = delete;
    UsedSpaceSweep& operator=(const UsedSpaceSweep&) = delete;
    ~UsedSpaceSweep() { stop(); }

    // Where the next sweep ends.
    void setTarget(float share) { target_ = share; }
    bool isRunning() const { return timer_ != nullptr; }
    // From full; nothing while a sweep runs.
    void start();
    // One step down; the last lands on the target and ends the sweep.
    void tick();
    void stop();

private:
    std::function<void(float)> showOnBar_;
    TimerRef timer_;
    float shown_ = 1.0f;
    float target_ = 0.0f;
};

}  // namespace velora::app
