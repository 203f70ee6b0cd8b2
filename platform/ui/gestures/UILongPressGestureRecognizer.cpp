/*
 * Recognises a press by a timer that the first touch starts. Until it fires, too many fingers, too
 * much movement or a lifted finger fails the gesture; when it fires, pressHeld checks the finger
 * count and begins it. After that, movement reports changes and the last lift ends it.
 */
#include "platform/ui/gestures/UILongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void UILongPressGestureRecognizer::began(const UITouches& /*touches*/) {
    if (state() != UIGestureRecognizerState::Possible) return;
    if (touchesDown() > static_cast<std::size_t>(touchesRequired_)) return setState(UIGestureRecognizerState::Failed);
    // Further fingers join the running wait without restarting it, so they must all be down before
    // it fires.
    if (pressTimer_) return;
    // The timer holds only a weak reference, so it does not keep the recogniser alive.
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    pressTimer_ = RunLoop::main().performAfter(seconds(minimumPressDuration_), [weak] {
        if (auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock())) self->pressHeld();
    });
}

void UILongPressGestureRecognizer::pressHeld() {
    pressTimer_.reset();
    if (state() != UIGestureRecognizerState::Possible) return;
    if (touchesDown() != static_cast<std::size_t>(touchesRequired_)) return setState(UIGestureRecognizerState::Failed);
    setState(UIGestureRecognizerState::Began);
}

void UILongPressGestureRecognizer::moved(const UITouches& touches) {
    if (state() != UIGestureRecognizerState::Possible) return setState(UIGestureRecognizerState::Changed);
    for (const auto& touch : touches) {
        const CGPoint start = touch->startLocationInWindow();
        const CGPoint now = touch->locationInWindow();
        // This is the straight distance from the start: 6 across and 8 down is exactly 10, which
        // the default limit still allows.
        if (std::hypot(now.x - start.x, now.y - start.y) > allowableMovement_) {
            return setState(UIGestureRecognizerState::Failed);
        }
    }
}

void UILongPressGestureRecognizer::ended(const UITouches& /*touches*/) {
    if (state() == UIGestureRecognizerState::Possible) return setState(UIGestureRecognizerState::Failed);
    if (touchesDown() == 0) setState(UIGestureRecognizerState::Ended);
}

void UILongPressGestureRecognizer::reset() {
    if (pressTimer_) pressTimer_->invalidate();
    pressTimer_.reset();
}

}  // namespace velora::platform::ui
