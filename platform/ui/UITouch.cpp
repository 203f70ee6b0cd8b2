/*
 * Tracks one finger's positions and phase in window coordinates and decides when its view hears of
 * it. A touch may be held back by a timer; the hold ends either in releaseToView, which delivers a
 * late touchesBegan, or in cancelForView, which drops it silently. The window, view and
 * recognisers are held weakly, so each use first checks that they are still there.
 */
#include "platform/ui/UITouch.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UITouch::UITouch(std::shared_ptr<UIWindow> window, CGPoint locationInWindow, int tapCount, TimePoint timestamp)
    : window_(window),
      start_(locationInWindow),
      location_(locationInWindow),
      previousLocation_(locationInWindow),
      tapCount_(tapCount),
      timestamp_(timestamp) {}

CGPoint UITouch::convert(CGPoint locationInWindow, const UIView* view) const {
    std::shared_ptr<UIWindow> window = window_.lock();
    // Without a view, or once the window is gone, the point stays in window coordinates.
    if (!view || !window) return locationInWindow;
    return view->convertPointFromView(locationInWindow, window.get());
}

CGPoint UITouch::locationInView(const UIView* view) const { return convert(location_, view); }

CGPoint UITouch::previousLocationInView(const UIView* view) const { return convert(previousLocation_, view); }

void UITouch::setView(const std::shared_ptr<UIView>& view) { view_ = view; }

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> alive;
    for (const auto& weak : recognizers_) {
        if (auto recognizer = weak.lock()) alive.push_back(std::move(recognizer));
    }
    return alive;
}

void UITouch::setGestureRecognizers(std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers) {
    recognizers_.assign(recognizers.begin(), recognizers.end());
}

void UITouch::moveTo(CGPoint locationInWindow, TimePoint timestamp) {
    previousLocation_ = location_;
    location_ = locationInWindow;
    timestamp_ = timestamp;
    phase_ = UITouchPhase::Moved;
}

void UITouch::setPhase(UITouchPhase phase, TimePoint timestamp) {
    phase_ = phase;
    timestamp_ = timestamp;
}

void UITouch::cancelForView() {
    if (cancelledForView_) return;
    cancelledForView_ = true;
    // While held, the view has heard no touchesBegan, so stopping the timer is enough. The flag
    // set above makes a second call do nothing.
    if (isHeldFromView()) return endHold();
    std::shared_ptr<UIView> view = view_.lock();
    if (!view) return;
    std::shared_ptr<UITouch> self = shared_from_this();
    view->touchesCancelled({self}, UIEvent({self}));
}

void UITouch::holdFromView(double delay) {
    // A new hold replaces a running one. The timer's callback has only a weak reference, so a
    // pending hold does not keep the touch alive.
    endHold();
    std::weak_ptr<UITouch> weak = weak_from_this();
    holdTimer_ = RunLoop::main().performAfter(seconds(delay), [weak] {
        if (auto touch = weak.lock()) touch->releaseToView();
    });
}

void UITouch::releaseToView() {
    if (!isHeldFromView()) return;
    // Ended before the view is called, so the touch no longer counts as held inside touchesBegan
    // and a nested release returns at once.
    endHold();
    std::shared_ptr<UIView> view = view_.lock();
    if (!view || cancelledForView_) return;
    std::shared_ptr<UITouch> self = shared_from_this();
    // The view hears the touch come down where it did; the steps since
    // follow from there.
    const UITouchPhase phase = std::exchange(phase_, UITouchPhase::Began);
    // For a finger down at (10, 10) and now at (14, 10), the view sees (10, 10) as both positions
    // during touchesBegan; afterwards (14, 10) is put back. The timestamp is not rewound.
    const CGPoint location = std::exchange(location_, start_);
    const CGPoint previous = std::exchange(previousLocation_, start_);
    view->touchesBegan({self}, UIEvent({self}));
    phase_ = phase;
    location_ = location;
    previousLocation_ = previous;
}

void UITouch::endHold() {
    if (holdTimer_) holdTimer_->invalidate();
    holdTimer_.reset();
}

}  // namespace velora::platform::ui
