/*
 * Shows a content controller's view in a box beside an anchor rectangle and takes it away again.
 * Presenting converts the anchor to window coordinates, picks a frame and arrow side, and hands
 * box and popover to a dimming view on the window. That view is referenced weakly here, and
 * whether it is alive decides whether the popover counts as visible. Dismissal by the program, by
 * a touch or by a new presentation runs through one routine, which tells the delegate only about a
 * touch.
 */
#include "platform/ui/controllers/UIPopoverController.h"

#include <array>

#include "platform/foundation/Exception.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/controllers/PopoverDimmingView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Edges may touch: a box as large as the window still fits.
bool fits(CGRect box, CGRect window) {
    return box.origin.x >= window.origin.x && box.origin.y >= window.origin.y &&
           CGRectGetMaxX(box) <= CGRectGetMaxX(window) && CGRectGetMaxY(box) <= CGRectGetMaxY(window);
}

// Limits the far edge first and the near edge last, so a box larger than the window starts at its
// left or top edge and runs over on the other side. With a window from x 10 to 310, a 200-wide box
// at x 150 moves to 110.
CGRect movedInto(CGRect box, CGRect window) {
    box.origin.x = std::max(window.origin.x, std::min(box.origin.x, CGRectGetMaxX(window) - box.size.width));
    box.origin.y = std::max(window.origin.y, std::min(box.origin.y, CGRectGetMaxY(window) - box.size.height));
    return box;
}

}  // namespace

UIPopoverController::UIPopoverController(std::shared_ptr<UIViewController> contentViewController)
    : content_(std::move(contentViewController)) {
    assertMainThread();
}

UIPopoverController::~UIPopoverController() {
    // Only reached once the dimming view let go: take it off its window.
    if (auto dimming = dimmingView_.lock()) dimming->removeFromSuperview();
}

void UIPopoverController::setContentViewController(std::shared_ptr<UIViewController> controller, bool /*animated*/) {
    content_ = std::move(controller);
}

void UIPopoverController::setPopoverContentSize(CGSize size, bool /*animated*/) {
    contentSize_ = size;
    if (auto dimming = dimmingView_.lock()) {
        // The box keeps its origin and arrow side; it is not placed anew. boxSize() is asked
        // instead of taking the argument, since a size that is not positive both ways falls back
        // to the content's own.
        const CGRect frame = dimming->box()->frame();
        dimming->box()->setFrame({frame.origin, boxSize()});
        dimming->setNeedsDisplay();
    }
}

std::shared_ptr<UIView> UIPopoverController::popoverView() const {
    auto dimming = dimmingView_.lock();
    return dimming ? dimming->box() : nullptr;
}

CGSize UIPopoverController::boxSize() const {
    if (contentSize_.width > 0 && contentSize_.height > 0) return contentSize_;
    return content_ ? content_->contentSizeForViewInPopover() : CGSize{};
}

// `anchor` and `window` must be in the same coordinates. For an anchor at (100, 100) sized 50 by
// 20 and a 200 by 150 box, the up candidate lies at (25, 133), down at (25, -63), left at (163,
// 35) and right at (-113, 35).
std::pair<CGRect, UIPopoverArrowDirection> UIPopoverController::place(CGRect anchor, CGRect window,
                                                                      UIPopoverArrowDirection directions) const {
    const CGSize size = boxSize();
    const CGFloat midX = CGRectGetMidX(anchor) - size.width / 2;
    const CGFloat midY = CGRectGetMidY(anchor) - size.height / 2;
    const std::array<std::pair<UIPopoverArrowDirection, CGRect>, 4> candidates{{
        {UIPopoverArrowDirectionUp, {{midX, CGRectGetMaxY(anchor) + kArrowLength}, size}},
        {UIPopoverArrowDirectionDown, {{midX, CGRectGetMinY(anchor) - kArrowLength - size.height}, size}},
        {UIPopoverArrowDirectionLeft, {{CGRectGetMaxX(anchor) + kArrowLength, midY}, size}},
        {UIPopoverArrowDirectionRight, {{CGRectGetMinX(anchor) - kArrowLength - size.width, midY}, size}},
    }};
    const std::pair<UIPopoverArrowDirection, CGRect>* first = nullptr;
    for (const auto& candidate : candidates) {
        if (!(directions & candidate.first)) continue;
        if (!first) first = &candidate;
        if (fits(candidate.second, window)) return {candidate.second, candidate.first};
    }
    // A mask with none of the four bits falls back to the up placement.
    if (!first) first = &candidates[0];
    return {movedInto(first->second, window), first->first};
}

void UIPopoverController::presentPopoverFromRect(CGRect rect, const UIView& view, UIPopoverArrowDirection directions,
                                                 bool animated) {
    assertMainThread();
    std::shared_ptr<UIWindow> window = view.window();
    if (!window) {
        throw Exception(NSInternalInconsistencyException,
                        "Popovers cannot be presented from a view which does not have a window.");
    }
    // Comes after the window check, so a refused presentation leaves a shown popover as it was.
    // Without animation the old content's disappearance ends before the new appearance begins.
    if (isPopoverVisible()) dismiss(false, false);
    const CGRect anchor = view.convertRectToView(rect, window.get());
    // The box with its frame stays inside the window.
    const CGRect room = CGRectOutset(window->bounds(), -kScreenMargin, -kScreenMargin);
    auto [frame, direction] = place(anchor, room, directions);
    arrowDirection_ = direction;
    auto box = std::make_shared<UIView>(frame);
    box->setClipsToBounds(true);
    box->layer().setCornerRadius(8);
    if (content_) {
        std::shared_ptr<UIView> contentView = content_->view();
        contentView->setFrame({{}, frame.size});
        // Lets the content follow the box when setPopoverContentSize() resizes it.
        contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        box->addSubview(contentView);
    }
    auto dimming = std::make_shared<PopoverDimmingView>(window->bounds(), shared_from_this(), box, direction, anchor);
    // Only a weak reference is kept; the local one keeps the view alive until the window holds it.
    dimmingView_ = dimming;
    window->addSubview(dimming);
    if (!content_) return;
    content_->beginAppearanceTransition(true, animated);
    if (!animated) return content_->endAppearanceTransition();
    std::weak_ptr<UIViewController> content = content_;
    UIView::animateWithDuration(kAnimationDuration, [&] { box->setAlpha(1); }, [content](bool) {
        if (auto shown = content.lock()) shown->endAppearanceTransition();
    });
}

void UIPopoverController::presentPopoverFromBarButtonItem(UIBarButtonItem& item, UIPopoverArrowDirection directions,
                                                          bool animated) {
    std::shared_ptr<UIView> view = item.view();
    if (!view || !view->window()) {
        throw Exception(NSInternalInconsistencyException,
                        "Popovers cannot be presented from a view which does not have a window.");
    }
    presentPopoverFromRect(view->bounds(), *view, directions, animated);
}

void UIPopoverController::dismissPopoverAnimated(bool animated) {
    assertMainThread();
    dismiss(animated, false);
}

void UIPopoverController::touchedOutside() {
    auto delegate = delegate_.lock();
    if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) return;
    dismiss(true, true);
}

void UIPopoverController::dismiss(bool animated, bool byTouch) {
    auto dimming = dimmingView_.lock();
    if (!dimming) return;
    // Held: the dimming view holds the only reference.
    std::shared_ptr<UIPopoverController> self = shared_from_this();
    // Cleared before the callbacks below, so isPopoverVisible() is false from here on and a second
    // dismissal during the fade returns early.
    dimmingView_.reset();
    dimming->setUserInteractionEnabled(false);
    arrowDirection_ = UIPopoverArrowDirectionUnknown;
    std::shared_ptr<UIViewController> content = content_;
    if (content) content->beginAppearanceTransition(false, animated);
    // The captured references keep popover and dimming view alive until the fade has run. The
    // delegate is told last, when the box is off the window and the content's disappearance has
    // ended.
    auto finish = [self, dimming, content, byTouch] {
        dimming->releasePopover();
        dimming->removeFromSuperview();
        if (content) content->endAppearanceTransition();
        if (!byTouch) return;
        if (auto delegate = self->delegate_.lock()) delegate->popoverControllerDidDismissPopover(*self);
    };
    if (!animated) return finish();
    // The box fades at once; the popover is gone when the fade has run.
    UIView::animateWithDuration(kAnimationDuration, [&] { dimming->box()->setAlpha(0); },
                                [finish](bool) { finish(); });
    // The frame around the box goes with the box's alpha.
    dimming->setNeedsDisplay();
}

}  // namespace velora::platform::ui
