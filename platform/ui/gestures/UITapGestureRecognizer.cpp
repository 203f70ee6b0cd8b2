/*
 * Recognises taps by counting fingers: began() records the most that were down at once, moved()
 * fails the gesture if one strays, and ended() scores a tap when the last one lifts. Between taps
 * a timer on the main run loop sets the deadline for the next, and began() cancels it. reset()
 * clears the counts and the timer.
 */
#include "platform/ui/gestures/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

bool movedTooFar(const UITouch& touch, CGFloat allowed) {
    const CGPoint start = touch.startLocationInWindow();
    const CGPoint now = touch.locationInWindow();
    return std::hypot(now.x - start.x, now.y - start.y) > allowed;
}

}  // namespace

void UITapGestureRecognizer::began(const UITouches& /*touches*/) {
    if (nextTapTimer_) nextTapTimer_->invalidate();
    // Fingers may land one after another, so the peak is kept: with two required, 1 then 2 is fine
    // and a third fails at once.
    fingers_ = std::max(fingers_, touchesDown());
    if (fingers_ > static_cast<std::size_t>(touchesRequired_)) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::moved(const UITouches& touches) {
    for (const auto& touch : touches) {
        if (movedTooFar(*touch, kAllowableMovement)) return setState(UIGestureRecognizerState::Failed);
    }
}

void UITapGestureRecognizer::ended(const UITouches& /*touches*/) {
    if (touchesDown() > 0) return;
    if (fingers_ != static_cast<std::size_t>(touchesRequired_)) return setState(UIGestureRecognizerState::Failed);
    fingers_ = 0;
    if (++taps_ >= tapsRequired_) return setState(UIGestureRecognizerState::Ended);
    // A weak pointer keeps the waiting timer from holding the recogniser alive, and the state
    // check leaves one that is already decided alone.
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    nextTapTimer_ = RunLoop::main().performAfter(seconds(kNextTapWithin), [weak] {
        auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
        if (self && self->state() == UIGestureRecognizerState::Possible) {
            self->setState(UIGestureRecognizerState::Failed);
        }
    });
}

void UITapGestureRecognizer::reset() {
    if (nextTapTimer_) nextTapTimer_->invalidate();
    nextTapTimer_.reset();
    taps_ = 0;
    fingers_ = 0;
}

}  // namespace velora::platform::ui
