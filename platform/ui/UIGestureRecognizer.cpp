/*
 * Runs the part of gesture recognition that is common to all recognisers. Touches come in through
 * the touches... methods, which filter them by enabled state, tracking and delegate, then hand the
 * tracked ones to the began, moved, ended and cancelled hooks. State changes that may send actions
 * go through setState(), which asks for permission, takes the touches from competing recognisers
 * and calls the targets. touches_ is the shared record of the gesture's fingers, lifted ones
 * included.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/ui/MainThread.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIGestureRecognizer::UIGestureRecognizer(std::weak_ptr<void> target, Action action) {
    addTarget(std::move(target), std::move(action));
}

// Null when there is no view or no shared_ptr owns it.
std::shared_ptr<UIView> UIGestureRecognizer::view() const {
    return view_ ? view_->weak_from_this().lock() : nullptr;
}

void UIGestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
    targetActions_.push_back({std::move(target), std::move(action)});
}

void UIGestureRecognizer::removeTarget(const void* target) {
    // Entries whose target is gone lock to null, so passing null clears those out.
    std::erase_if(targetActions_, [&](const TargetAction& entry) { return entry.target.lock().get() == target; });
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    assertMainThread();
    if (!enabled && isTracking()) {
        // Read before the state changes: a gesture still Possible has told its targets nothing, so
        // it fails silently instead of being cancelled.
        const bool begun = state_ != UIGestureRecognizerState::Possible;
        setState(begun ? UIGestureRecognizerState::Cancelled : UIGestureRecognizerState::Failed);
    }
    if (!enabled) touches_.clear();
    enabled_ = enabled;
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    // Avoids dividing by zero below. Otherwise the result is the average: touches at (10, 20) and
    // (30, 40) give (20, 30).
    if (touches_.empty()) return {};
    CGPoint sum;
    for (const auto& touch : touches_) {
        const CGPoint location = touch->locationInView(view);
        sum.x += location.x;
        sum.y += location.y;
    }
    const auto count = static_cast<CGFloat>(touches_.size());
    return {sum.x / count, sum.y / count};
}

std::size_t UIGestureRecognizer::touchesDown() const {
    return static_cast<std::size_t>(std::count_if(touches_.begin(), touches_.end(), [](const auto& touch) {
        return touch->phase() != UITouchPhase::Ended && touch->phase() != UITouchPhase::Cancelled;
    }));
}

namespace {

// The touches of `touches` that the recogniser tracks.
UITouches tracked(const UITouches& touches, const UITouches& mine) {
    UITouches found;
    for (const auto& touch : touches) {
        if (std::find(mine.begin(), mine.end(), touch) != mine.end()) found.push_back(touch);
    }
    return found;
}

}  // namespace

void UIGestureRecognizer::touchesBegan(const UITouches& touches, const UIEvent& /*event*/) {
    if (!enabled_) return;
    // Lifted touches stay in touches_, so zero down does not mean the list is empty. In a double
    // tap the second finger finds the first one ended: if the gesture is still tracked, only the
    // old touches are cleared and its state is kept.
    if (touchesDown() == 0) {
        // The first finger of a new gesture, or the next tap of a gesture of
        // several taps.
        if (!isTracking()) {
            state_ = UIGestureRecognizerState::Possible;
            reset();
        }
        touches_.clear();
    }
    // Once a gesture is no longer tracked, further fingers are ignored until none of its touches
    // is down.
    if (!isTracking()) return;
    UITouches accepted;
    auto delegate = delegate_.lock();
    for (const auto& touch : touches) {
        if (delegate && !delegate->gestureRecognizerShouldReceiveTouch(*this, *touch)) continue;
        touches_.push_back(touch);
        accepted.push_back(touch);
    }
    if (!accepted.empty()) began(accepted);
}

void UIGestureRecognizer::touchesMoved(const UITouches& touches, const UIEvent& /*event*/) {
    if (!enabled_ || !isTracking()) return;
    if (UITouches mine = tracked(touches, touches_); !mine.empty()) moved(mine);
}

void UIGestureRecognizer::touchesEnded(const UITouches& touches, const UIEvent& /*event*/) {
    if (!enabled_ || !isTracking()) return;
    if (UITouches mine = tracked(touches, touches_); !mine.empty()) ended(mine);
}

void UIGestureRecognizer::touchesCancelled(const UITouches& touches, const UIEvent& /*event*/) {
    if (!enabled_ || !isTracking()) return;
    if (UITouches mine = tracked(touches, touches_); !mine.empty()) cancelled(mine);
}

void UIGestureRecognizer::cancelled(const UITouches& /*touches*/) {
    const bool begun = state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed;
    setState(begun ? UIGestureRecognizerState::Cancelled : UIGestureRecognizerState::Failed);
}

// Sets the state directly, so no actions are sent. A recogniser already past Possible carries on.
void UIGestureRecognizer::failForOther() {
    if (state_ != UIGestureRecognizerState::Possible) return;
    state_ = UIGestureRecognizerState::Failed;
    reset();
}

// The delegate and the view of each touch can all refuse; one refusal is enough.
bool UIGestureRecognizer::mayBegin() {
    if (auto delegate = delegate_.lock(); delegate && !delegate->gestureRecognizerShouldBegin(*this)) return false;
    for (const auto& touch : touches_) {
        if (auto view = touch->view(); view && !view->gestureRecognizerShouldBegin(*this)) return false;
    }
    return true;
}

// The recogniser must be owned by a shared_ptr, or shared_from_this() throws.
void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    assertMainThread();
    // Held: an action may drop the last reference to the recogniser.
    std::shared_ptr<UIGestureRecognizer> self = shared_from_this();
    const bool begun = state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed;
    // A gesture takes its touches once: on Began, or on going straight from Possible to Ended, as
    // a single-step gesture does. Ended after Changed is not taking, so permission is not asked
    // again.
    const bool taking = state == UIGestureRecognizerState::Began ||
                        (state == UIGestureRecognizerState::Ended && state_ == UIGestureRecognizerState::Possible);
    if (taking && !mayBegin()) state = UIGestureRecognizerState::Failed;
    if (state == UIGestureRecognizerState::Cancelled && !begun) state = UIGestureRecognizerState::Failed;
    state_ = state;
    if (state == UIGestureRecognizerState::Failed) {
        reset();
        return;
    }
    // Rivals fail before the actions run, so an action never sees them still Possible on these
    // touches.
    if (taking) takeTouches();
    sendActions();
    // Began and Changed skip the reset because the gesture goes on.
    if (state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Cancelled) reset();
}

void UIGestureRecognizer::takeTouches() {
    // A copy, so that changes to touches_ during the calls below cannot upset the loop.
    const UITouches touches = touches_;
    for (const auto& touch : touches) {
        for (const auto& other : touch->gestureRecognizers()) {
            if (other.get() != this) other->failForOther();
        }
        if (cancelsTouchesInView_) touch->cancelForView();
    }
}

void UIGestureRecognizer::sendActions() {
    // A copy, so an action may add or remove targets; one removed during the pass is still called
    // if alive.
    const std::vector<TargetAction> current = targetActions_;
    for (const TargetAction& entry : current) {
        if (std::shared_ptr<void> target = entry.target.lock()) entry.action(*this);
    }
}

}  // namespace velora::platform::ui
