/*
 * Measures the gap between two touches in window coordinates and reports its ratio to the gap when
 * the second finger landed.
 */
#include "platform/ui/UIPinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Needs two entries in touches(); both callers check touchesDown() first.
CGFloat UIPinchGestureRecognizer::distance() const {
    const CGPoint a = touches()[0]->locationInWindow();
    const CGPoint b = touches()[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void UIPinchGestureRecognizer::began(const UITouches& /*touches*/) {
    if (touchesDown() > 2) return setState(UIGestureRecognizerState::Failed);
    if (touchesDown() == 2) startDistance_ = distance();
}

void UIPinchGestureRecognizer::moved(const UITouches& /*touches*/) {
    // A start distance of 0 means there is no gap to compare with, and dividing by it would fail.
    if (touchesDown() != 2 || startDistance_ <= 0) return;
    const CGFloat now = distance();
    scale_ = now / startDistance_;
    if (state() != UIGestureRecognizerState::Possible) return setState(UIGestureRecognizerState::Changed);
    // From 100 points, 108 does not begin the pinch but 109 does, at scale 1.09.
    if (std::abs(now - startDistance_) > kHysteresis) setState(UIGestureRecognizerState::Began);
}

void UIPinchGestureRecognizer::ended(const UITouches& /*touches*/) {
    const bool begun = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
    setState(begun ? UIGestureRecognizerState::Ended : UIGestureRecognizerState::Failed);
}

void UIPinchGestureRecognizer::reset() {
    startDistance_ = 0;
    scale_ = 1;
}

}  // namespace velora::platform::ui
