/*
 * Flips an on/off state when a tracked touch ends inside the control, and tells the control's
 * targets.
 */
#include "platform/ui/UISwitch.h"

#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Only the origin of the given frame counts; the size is replaced by kSize.
UISwitch::UISwitch(CGRect frame) : UIControl({frame.origin, kSize}) {}

void UISwitch::setOn(bool on, bool /*animated*/) {
    on_ = on;
    setNeedsDisplay();
}

void UISwitch::endTracking(const UITouch& /*touch*/) {
    if (!isTouchInside()) return;
    setOn(!on_, true);
    // Sent after the flip, so targets read the new state; setOn by itself sends nothing.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace velora::platform::ui
