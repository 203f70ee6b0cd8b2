#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/UIControl.h"
#include "platform/ui/UIView.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

// A control drawn on the screen that a tap where it shows would miss.
struct UnreachableControl {
    std::shared_ptr<UIControl> control;
    // What the tap reaches instead; null when no view takes it.
    std::shared_ptr<UIView> reached;
    // One line: the control, where it shows, what the tap reaches.
    std::string description;
};

// Looks at the screen as it is for controls a person sees and cannot tap:
// for every shown, enabled control that takes touches itself (one that
// does not serves as a caption), the centre of the part of it that
// shows (its bounds cut by every ancestor that clips, the window and the
// screen) is hit-tested through the window there, as a touch would be. The
// view hit must be the control or lie inside it. A hit on a view drawn over
// the control (a panel, a popover's shade, the keyboard) means the control
// is covered there, not missed; a hit on a view drawn under it (an ancestor,
// a view behind) or on none is a miss: the control shows where its
// superviews' bounds do not reach, say, or a view that takes no touches
// holds it. While an alert or action sheet shows it takes every touch, and
// nothing is checked. Controls cut off entirely are left out. Main thread only.
class TapReach {
public:
    static std::vector<UnreachableControl> findings();
    // One line per finding.
    static std::string describe(const std::vector<UnreachableControl>& findings);
};

}  // namespace velora::platform::ui::testing
