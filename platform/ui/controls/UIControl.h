#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The events a control sends; a mask of these bits.
using UIControlEvents = unsigned;
inline constexpr UIControlEvents UIControlEventTouchDown = 1u << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1u << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1u << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1u << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1u << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1u << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1u << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1u << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1u << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1u << 12;
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1u << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1u << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1u << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1u << 19;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFFu;
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0x000F0000u;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFFu;

// A control's state; a mask of these bits (normal is none of them).
using UIControlState = unsigned;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1u << 0;
inline constexpr UIControlState UIControlStateDisabled = 1u << 1;
inline constexpr UIControlState UIControlStateSelected = 1u << 2;

enum class UIControlContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class UIControlContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

// A view that turns the touches on it into events and sends each event to
// the actions registered for it. A touch down sends TouchDown (and
// TouchDownRepeat for a second tap) and highlights the control; moving sends
// DragInside/DragOutside, or DragExit/DragEnter when the finger crosses the
// bounds, and highlights only inside; lifting sends TouchUpInside or
// TouchUpOutside by where the finger lifts; a cancelled touch sends
// TouchCancel. A disabled control takes no touches: they reach what lies
// beneath it. A tap recogniser of an ancestor does not take a tap on a
// control.
//
// Targets are not owned: an action whose target is gone is skipped, and a
// target is kept alive while its action runs. Actions run in the order
// added. Main thread only.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl& sender)>;

    using UIView::UIView;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    UIControlState state() const;
    // Whether a touch is being followed, and whether it is inside now.
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) {
        horizontalAlignment_ = alignment;
    }
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment alignment) {
        verticalAlignment_ = alignment;
        setNeedsDisplay();
    }

    void addTarget(std::weak_ptr<void> target, Action action, UIControlEvents events = UIControlEventTouchUpInside);
    // Removes the target's actions for the events; a null target removes
    // every target's.
    void removeTarget(const void* target, UIControlEvents events);
    // The events some action is registered for.
    UIControlEvents allControlEvents() const;
    // Calls every action registered for one of the events whose target is
    // still alive. Also the program's way to send them.
    void sendActionsForControlEvents(UIControlEvents events);

    std::shared_ptr<UIView> hitTest(CGPoint point) override;
    bool gestureRecognizerShouldBegin(const UIGestureRecognizer& recognizer) const override;
    void touchesBegan(const UITouches& touches, const UIEvent& event) override;
    void touchesMoved(const UITouches& touches, const UIEvent& event) override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouches& touches, const UIEvent& event) override;

protected:
    // Hooks of a control that follows the finger itself (a slider, a
    // switch); each runs before the control sends the event of the step.
    virtual void beginTracking(const UITouch& /*touch*/) {}
    virtual void continueTracking(const UITouch& /*touch*/) {}
    virtual void endTracking(const UITouch& /*touch*/) {}
    virtual void cancelTracking() {}
    // A state bit changed: a subclass refreshes what it shows.
    virtual void stateDidChange() {}

private:
    struct TargetAction {
        std::weak_ptr<void> target;
        Action action;
        UIControlEvents events;
    };
    std::vector<TargetAction> targetActions_;
    UIControlContentHorizontalAlignment horizontalAlignment_ = UIControlContentHorizontalAlignment::Center;
    UIControlContentVerticalAlignment verticalAlignment_ = UIControlContentVerticalAlignment::Center;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace velora::platform::ui
