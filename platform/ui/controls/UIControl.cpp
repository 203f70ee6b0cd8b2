/*
 * Turns touches into control events and calls the actions registered for them. A touch first
 * updates the tracking and highlight fields, then runs the tracking hook, and only then sends its
 * events. Each real change of a flag asks for a redraw and calls stateDidChange, through which
 * subclasses follow the state. Moves, ends and cancels are ignored unless a touch began here and
 * is still tracked.
 */
#include "platform/ui/controls/UIControl.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void UIControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setNeedsDisplay();
    // Comes after the flag is stored, because an override may read state() at once.
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setNeedsDisplay();
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
    stateDidChange();
}

UIControlState UIControl::state() const {
    UIControlState state = UIControlStateNormal;
    if (highlighted_) state |= UIControlStateHighlighted;
    if (!enabled_) state |= UIControlStateDisabled;
    if (selected_) state |= UIControlStateSelected;
    return state;
}

void UIControl::addTarget(std::weak_ptr<void> target, Action action, UIControlEvents events) {
    assertMainThread();
    // Entries are not merged: adding the same target twice for an event calls it twice.
    targetActions_.push_back({std::move(target), std::move(action), events});
}

void UIControl::removeTarget(const void* target, UIControlEvents events) {
    assertMainThread();
    for (auto it = targetActions_.begin(); it != targetActions_.end();) {
        // A null target matches every entry. Only the given events are cleared, so an entry for
        // touch down and touch up inside stays on for the one not named.
        if (!target || it->target.lock().get() == target) it->events &= ~events;
        it = it->events == 0 ? targetActions_.erase(it) : std::next(it);
    }
}

UIControlEvents UIControl::allControlEvents() const {
    UIControlEvents events = 0;
    for (const TargetAction& entry : targetActions_) events |= entry.events;
    return events;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    assertMainThread();
    // An action may add targets; those answer the next event.
    const std::vector<TargetAction> current = targetActions_;
    // Held: an action may drop the last reference to the control.
    std::shared_ptr<UIView> self = weak_from_this().lock();
    for (const TargetAction& entry : current) {
        // An entry is called once per send, even if several of its events match.
        if (!(entry.events & events)) continue;
        // The lock keeps the target alive during its action; an entry whose target is gone is
        // skipped.
        if (std::shared_ptr<void> target = entry.target.lock()) entry.action(*this);
    }
}

std::shared_ptr<UIView> UIControl::hitTest(CGPoint point) {
    if (!enabled_) return nullptr;
    return UIView::hitTest(point);
}

// Refuses a one-finger single tap recognizer attached to another view, such as a parent, so that
// the tap works the control. Double taps and the control's own recognizers may begin.
bool UIControl::gestureRecognizerShouldBegin(const UIGestureRecognizer& recognizer) const {
    auto tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
    const bool singleTapOfAnother = tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1 &&
                                    tap->attachedView() != this;
    return !singleTapOfAnother;
}

void UIControl::touchesBegan(const UITouches& touches, const UIEvent& /*event*/) {
    const UITouch& touch = *touches.front();
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    beginTracking(touch);
    UIControlEvents events = UIControlEventTouchDown;
    // A second quick tap sends both events in one call, so listeners for plain touch down hear it
    // too.
    if (touch.tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void UIControl::touchesMoved(const UITouches& touches, const UIEvent& /*event*/) {
    if (!tracking_) return;
    const UITouch& touch = *touches.front();
    const bool inside = pointInside(touch.locationInView(this));
    UIControlEvents event;
    // Compared with the previous position: the first move outside sends exit, further ones drag
    // outside, and the first one back sends enter.
    if (inside != touchInside_) {
        event = inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    } else {
        event = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    }
    touchInside_ = inside;
    setHighlighted(inside);
    continueTracking(touch);
    sendActionsForControlEvents(event);
}

void UIControl::touchesEnded(const UITouches& touches, const UIEvent& /*event*/) {
    if (!tracking_) return;
    const UITouch& touch = *touches.front();
    // Tested again here, since the finger may lift at a point no move reported.
    touchInside_ = pointInside(touch.locationInView(this));
    tracking_ = false;
    setHighlighted(false);
    endTracking(touch);
    // Sent last, as an action may release the control and nothing here uses it afterwards.
    sendActionsForControlEvents(touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouches& /*touches*/, const UIEvent& /*event*/) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    cancelTracking();
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

}  // namespace velora::platform::ui
