#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIPopoverController;
class PopoverDimmingView;

// The sides an arrow may point from; a mask of these bits.
using UIPopoverArrowDirection = unsigned;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUp = 1u << 0;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionDown = 1u << 1;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionLeft = 1u << 2;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionRight = 1u << 3;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionAny = 0xF;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUnknown = ~0u;

// What a popover asks and tells its delegate when a tap outside closes it;
// both optional. A dismissal by the program tells the delegate nothing.
class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate() = default;

    virtual bool popoverControllerShouldDismissPopover(UIPopoverController& /*popover*/) { return true; }
    virtual void popoverControllerDidDismissPopover(UIPopoverController& /*popover*/) {}
};

// A screen shown over the others in a box with an arrow pointing at the
// rectangle it was presented from. The box takes the popover content size
// (or, while that is zero, the content controller's size for popovers) and
// lies beside the rectangle on the first permitted side, in the order up
// (the box below the rectangle), down, left (the box to its right), right,
// where it fits the window, else on the first permitted side, moved into
// the window; "the window" counts kScreenMargin in from its edges, so that
// the box's frame shows whole. While the popover shows, a clear view over the whole window
// takes every touch outside the box (but those on passthrough views): a tap
// there asks the delegate whether to close, closes the popover animated and
// then tells the delegate it did. The content appears when presented and
// disappears when dismissed; nothing below it disappears.
//
// Presenting from a view that is in no window raises
// NSInternalInconsistencyException, as on the platform. A shown popover
// keeps itself alive until dismissed (its view on the window holds it);
// the content controller and the delegate belong to the caller, the
// delegate not owned. Main thread only; popovers live in std::shared_ptr.
class UIPopoverController : public std::enable_shared_from_this<UIPopoverController> {
public:
    static constexpr CGFloat kArrowLength = 13;
    // How far the box keeps from the window's edges, its frame drawn between.
    static constexpr CGFloat kScreenMargin = 10;
    static constexpr double kAnimationDuration = 0.2;

    // The platform's initWithContentViewController:.
    explicit UIPopoverController(std::shared_ptr<UIViewController> contentViewController);
    ~UIPopoverController();
    UIPopoverController(const UIPopoverController&) = delete;
    UIPopoverController& operator=(const UIPopoverController&) = delete;

    const std::shared_ptr<UIViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<UIViewController> controller, bool animated = false);
    // The size of the content; zero until set.
    CGSize popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(CGSize size, bool animated = false);
    const std::vector<std::shared_ptr<UIView>>& passthroughViews() const { return passthroughViews_; }
    void setPassthroughViews(std::vector<std::shared_ptr<UIView>> views) { passthroughViews_ = std::move(views); }
    std::shared_ptr<UIPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIPopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isPopoverVisible() const { return !dimmingView_.expired(); }
    // Unknown while not shown.
    UIPopoverArrowDirection popoverArrowDirection() const { return arrowDirection_; }
    // The box that holds the content, in its window's coordinates; null
    // while not shown.
    std::shared_ptr<UIView> popoverView() const;

    // `rect` in `view`'s coordinates.
    void presentPopoverFromRect(CGRect rect, const UIView& view, UIPopoverArrowDirection directions, bool animated);
    // From the view that shows the item in its bar.
    void presentPopoverFromBarButtonItem(UIBarButtonItem& item, UIPopoverArrowDirection directions, bool animated);
    // Nothing while not shown.
    void dismissPopoverAnimated(bool animated);

    // The platform's side: a touch outside the box.
    void touchedOutside();

private:
    std::shared_ptr<UIViewController> content_;
    CGSize contentSize_;
    std::vector<std::shared_ptr<UIView>> passthroughViews_;
    std::weak_ptr<UIPopoverControllerDelegate> delegate_;
    std::weak_ptr<PopoverDimmingView> dimmingView_;
    UIPopoverArrowDirection arrowDirection_ = UIPopoverArrowDirectionUnknown;

    CGSize boxSize() const;
    // The box's frame in the window beside `anchor`, and the arrow's side.
    std::pair<CGRect, UIPopoverArrowDirection> place(CGRect anchor, CGRect window,
                                                     UIPopoverArrowDirection directions) const;
    void dismiss(bool animated, bool byTouch);
};

}  // namespace velora::platform::ui
