/*
 * Turns the touches of one finger into a drag with a translation and a velocity. began records the
 * start, moved updates the last point and speed and moves the state on, and ended closes the
 * gesture. Points are kept in window coordinates and converted only when a caller asks for a
 * view's.
 */
#include "platform/ui/UIPanGestureRecognizer.h"

#include <chrono>
#include <cmath>

#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// A vector in the window's coordinates, as `view` sees it.
CGPoint vectorInView(CGPoint vector, const UIView* view) {
    if (!view) return vector;
    // The converted origin is subtracted so that the view's position cancels out and only its
    // scale or rotation affects the vector.
    const CGPoint origin = view->convertPointFromView({0, 0}, nullptr);
    const CGPoint end = view->convertPointFromView(vector, nullptr);
    return {end.x - origin.x, end.y - origin.y};
}

}  // namespace

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    return vectorInView({last_.x - start_.x, last_.y - start_.y}, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
    const CGPoint inWindow = vectorInView(translation, view);
    // Moves the start so that the translation reads as given from now on: with the last point at x
    // 100 and a translation of 30, the start becomes 70.
    start_ = {last_.x - inWindow.x, last_.y - inWindow.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const { return vectorInView(velocity_, view); }

void UIPanGestureRecognizer::began(const UITouches& touches) {
    if (state() != UIGestureRecognizerState::Possible || touchesDown() != 1) return;
    start_ = last_ = touches.front()->locationInWindow();
    lastTime_ = touches.front()->timestamp();
    velocity_ = {};
}

void UIPanGestureRecognizer::moved(const UITouches& touches) {
    // Two fingers down before the drag began are a pinch's, not a drag's:
    // read as one finger they would seem to jump from one to the other.
    if (state() == UIGestureRecognizerState::Possible && touchesDown() > 1) return;
    const UITouch& touch = *touches.front();
    const CGPoint now = touch.locationInWindow();
    const double elapsed = std::chrono::duration<double>(touch.timestamp() - lastTime_).count();
    // Moves that share a timestamp would divide by zero, so they give no velocity.
    velocity_ = elapsed > 0 ? CGPoint{(now.x - last_.x) / elapsed, (now.y - last_.y) / elapsed} : CGPoint{};
    last_ = now;
    lastTime_ = touch.timestamp();
    const CGPoint translation{now.x - start_.x, now.y - start_.y};
    if (state() != UIGestureRecognizerState::Possible) return setState(UIGestureRecognizerState::Changed);
    // Exactly 10 points, as with a move of (6, 8), is not yet enough.
    if (std::hypot(translation.x, translation.y) <= kHysteresis) return;
    setState(mayBeginWithTranslation(translation) ? UIGestureRecognizerState::Began
                                                  : UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::ended(const UITouches& /*touches*/) {
    // The drag goes on while another finger is still down.
    if (touchesDown() > 0) return;
    const bool begun = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
    setState(begun ? UIGestureRecognizerState::Ended : UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::reset() { velocity_ = {}; }

}  // namespace velora::platform::ui
