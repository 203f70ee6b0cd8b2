/*
 * Lowers a value from 1.0 to the target on a repeating main-loop timer, which holds the sweep only
 * weakly.
 */
#include "Classes/shell/UsedSpaceSweep.h"

#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

void UsedSpaceSweep::start() {
    if (timer_) return;
    shown_ = 1.0f;
    const std::weak_ptr<UsedSpaceSweep> weak = weak_from_this();
    timer_ = RunLoop::main().addTimer(seconds(kTickSeconds), true, [weak](Timer&) {
        if (auto sweep = weak.lock()) sweep->tick();
    });
}

void UsedSpaceSweep::tick() {
    shown_ -= kStep;
    showOnBar_(shown_);
    // With a target of 0.4 this takes about 200 ticks, or 3 seconds; the last step may fall below
    // the share, so the share itself is shown next.
    if (shown_ > target_) return;
    showOnBar_(target_);
    stop();
}

void UsedSpaceSweep::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace velora::app
