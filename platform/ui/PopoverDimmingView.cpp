/*
 * Holds a popover's box on a clear view and sorts the touches around it: the box gets its own,
 * passthrough views are left theirs, and the rest are reported to the popover as outside.
 */
#include "platform/ui/PopoverDimmingView.h"

#include "platform/ui/UIPopoverController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

PopoverDimmingView::PopoverDimmingView(CGRect frame, std::shared_ptr<UIPopoverController> popover,
                                       std::shared_ptr<UIView> box)
    : UIView(frame), popover_(std::move(popover)), box_(std::move(box)) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(box_);
}

std::shared_ptr<UIView> PopoverDimmingView::hitTest(CGPoint point) {
    std::shared_ptr<UIView> hit = UIView::hitTest(point);
    // Only a touch that lands on this view itself, beside the box, can pass through.
    if (!hit || hit.get() != this || !popover_) return hit;
    for (const auto& passthrough : popover_->passthroughViews()) {
        // Views that touches cannot reach, or that are in another window, do not count.
        if (!passthrough->isReachableByTouch() || passthrough->window() != window()) continue;
        if (passthrough->pointInside(convertPointToView(point, passthrough.get()))) return nullptr;
    }
    return hit;
}

void PopoverDimmingView::touchesBegan(const UITouches& /*touches*/, const UIEvent& /*event*/) {
    // Held: the popover lets go of this view when it closes.
    std::shared_ptr<UIView> self = shared_from_this();
    // The copy keeps the popover alive even if popover_ is reset during the call.
    if (auto popover = popover_) popover->touchedOutside();
}

}  // namespace velora::platform::ui
