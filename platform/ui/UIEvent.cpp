/*
 * Picks one view's touches out of an event, keeping their order.
 */
#include "platform/ui/UIEvent.h"

#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A null view selects the touches that have no view.
UITouches UIEvent::touchesForView(const UIView* view) const {
    UITouches found;
    for (const auto& touch : touches_) {
        if (touch->view().get() == view) found.push_back(touch);
    }
    return found;
}

}  // namespace velora::platform::ui
