#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touching down to lifting. Its view is the
// one hit when it touched down; it keeps that view for its whole life.
// Made by the platform's side (the application's event delivery, the test
// driver); main thread only.
class UITouch : public std::enable_shared_from_this<UITouch> {
public:
    UITouch(std::shared_ptr<UIWindow> window, CGPoint locationInWindow, int tapCount, TimePoint timestamp);

    UITouchPhase phase() const { return phase_; }
    // 1 for a single tap, 2 for the second tap of a double tap.
    int tapCount() const { return tapCount_; }
    TimePoint timestamp() const { return timestamp_; }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    // The position in the view's coordinates; in the window's for a null view.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    // The recognisers that receive this touch: those of its view and of the
    // view's ancestors, nearest first (those still alive; not owned, as the
    // recognisers hold their touches).
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // The platform's side.
    void setView(const std::shared_ptr<UIView>& view);
    void setGestureRecognizers(std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers);
    void moveTo(CGPoint locationInWindow, TimePoint timestamp);
    void setPhase(UITouchPhase phase, TimePoint timestamp);
    CGPoint locationInWindow() const { return location_; }
    CGPoint startLocationInWindow() const { return start_; }
    // A recogniser took the touch: its view was told touchesCancelled and
    // hears nothing more of it.
    bool isCancelledForView() const { return cancelledForView_; }
    // A view that has not heard of the touch yet is not told it was cancelled.
    void cancelForView();
    // Keeps the touch from its view (touchesBegan and what follows) for up
    // to `delay` seconds of the run loop's clock, while something may still
    // take it as a gesture; then the view hears touchesBegan.
    void holdFromView(double delay);
    bool isHeldFromView() const { return holdTimer_ != nullptr; }
    // Ends the hold now: the view hears touchesBegan, in the Began phase at
    // the place the finger came down.
    void releaseToView();

private:
    std::weak_ptr<UIWindow> window_;
    std::weak_ptr<UIView> view_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
    CGPoint start_;
    CGPoint location_;
    CGPoint previousLocation_;
    int tapCount_;
    TimePoint timestamp_;
    UITouchPhase phase_ = UITouchPhase::Began;
    bool cancelledForView_ = false;
    TimerRef holdTimer_;

    void endHold();

    CGPoint convert(CGPoint locationInWindow, const UIView* view) const;
};

}  // namespace velora::platform::ui
