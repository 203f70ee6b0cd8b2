/*
 * Judges the path of one finger against the point where it came down. began() stores that point in
 * window coordinates, moved() compares later positions with it and decides success or failure, and
 * ended() fails a swipe when its finger lifts. startLocationInView() converts the same stored
 * point for callers.
 */
#include "platform/ui/gestures/UISwipeGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

CGPoint UISwipeGestureRecognizer::startLocationInView(const UIView* view) const {
    return view ? view->convertPointFromView(start_, nullptr) : start_;
}

void UISwipeGestureRecognizer::began(const UITouches& touches) {
    if (touchesDown() != 1) return setState(UIGestureRecognizerState::Failed);
    start_ = touches.front()->locationInWindow();
}

void UISwipeGestureRecognizer::moved(const UITouches& touches) {
    const CGPoint now = touches.front()->locationInWindow();
    const CGFloat dx = now.x - start_.x;
    const CGFloat dy = now.y - start_.y;
    // The longer axis gives the direction, and a tie counts as horizontal. A move of (32, -12) has
    // along 32 and across 12; twice 12 is not above 32, so it ends as a swipe to the right.
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    const UISwipeGestureRecognizerDirection going =
        horizontal ? (dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft)
                   : (dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp);
    const CGFloat along = horizontal ? std::abs(dx) : std::abs(dy);
    const CGFloat across = horizontal ? std::abs(dy) : std::abs(dx);
    // Under 10 points on both axes the direction is too uncertain to judge, so the swipe stays
    // undecided.
    if (along < kMinimumDistance / 3 && across < kMinimumDistance / 3) return;
    if (!(direction_ & going) || across * 2 > along) return setState(UIGestureRecognizerState::Failed);
    if (along >= kMinimumDistance) setState(UIGestureRecognizerState::Ended);
}

void UISwipeGestureRecognizer::ended(const UITouches& /*touches*/) { setState(UIGestureRecognizerState::Failed); }

}  // namespace velora::platform::ui
