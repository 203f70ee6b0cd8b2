/*
 * Samples HTTP activity from a repeating main-loop timer and counts quiet time from the last busy
 * sample, or from construction where none was busy.
 */
#include "platform/ui/window/SettledLaunch.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

SettledLaunch::SettledLaunch(std::function<void()> settled, Duration longestWait)
    : settled_(std::move(settled)),
      deadline_(Clock::current().now() + longestWait),
      lastBusy_(Clock::current().now()),
      timer_(RunLoop::main().addTimer(kCheckInterval, true, [this](Timer&) { check(); })) {}

SettledLaunch::~SettledLaunch() { timer_->invalidate(); }

void SettledLaunch::check() {
    const TimePoint now = Clock::current().now();
    if (net::HTTPReadStream::exchangesInProgress() > 0) lastBusy_ = now;
    if (now - lastBusy_ < kQuietPeriod && now < deadline_) return;
    timer_->invalidate();
    // Emptied before the call, so that a callback which destroys this object runs from the local
    // copy, with no member touched afterwards.
    if (auto settled = std::exchange(settled_, nullptr)) settled();
}

}  // namespace velora::platform::ui::window
