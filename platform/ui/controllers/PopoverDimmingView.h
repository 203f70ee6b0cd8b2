#pragma once

#include <memory>

#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The clear view a shown popover lays over its window: it holds the
// popover's box and takes the touches that land outside it, except on the
// popover's passthrough views, which those reach as if it were not there.
// Behind the box it draws the popover's dark frame and its arrow, whose tip
// touches the rectangle the popover points at. It owns the popover while it
// is on the window. Main thread only.
class PopoverDimmingView : public UIView {
public:
    // `anchor` in this view's coordinates; `arrow` the side the box points from.
    PopoverDimmingView(CGRect frame, std::shared_ptr<UIPopoverController> popover, std::shared_ptr<UIView> box,
                       UIPopoverArrowDirection arrow, CGRect anchor);

    const std::shared_ptr<UIView>& box() const { return box_; }
    const std::shared_ptr<UIPopoverController>& popover() const { return popover_; }
    // Lets the popover go, before it leaves the window.
    void releasePopover() { popover_.reset(); }

    std::shared_ptr<UIView> hitTest(CGPoint point) override;
    void touchesBegan(const UITouches& touches, const UIEvent& event) override;
    void touchesMoved(const UITouches& /*touches*/, const UIEvent& /*event*/) override {}
    void touchesEnded(const UITouches& /*touches*/, const UIEvent& /*event*/) override {}
    void touchesCancelled(const UITouches& /*touches*/, const UIEvent& /*event*/) override {}
    void drawRect(CGRect rect) override;

private:
    std::shared_ptr<UIPopoverController> popover_;
    std::shared_ptr<UIView> box_;
    UIPopoverArrowDirection arrow_;
    CGRect anchor_;

    // The arrow on the side of `frame` that faces the anchor.
    void addArrowPath(GraphicsContext& context, CGRect frame) const;
};

}  // namespace velora::platform::ui
