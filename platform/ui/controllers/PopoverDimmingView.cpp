/*
 * Covers the window while a popover is shown, routes touches and paints the popover's surround.
 * hitTest first decides who gets a touch: the box's content, a passthrough view below, or this
 * view itself, in which case touchesBegan tells the popover. drawRect derives the frame from the
 * box's present position and joins the arrow to it, aimed at the anchor. The popover and this view
 * are tied together until releasePopover is called, so that call is needed to break the tie.
 */
#include "platform/ui/controllers/PopoverDimmingView.h"

#include <algorithm>
#include <functional>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// How far the frame reaches out of the box, its corners and the arrow's half width.
constexpr CGFloat kFrameWidth = 6;
constexpr CGFloat kFrameRadius = 12;
constexpr CGFloat kArrowHalfWidth = 14;

}  // namespace

PopoverDimmingView::PopoverDimmingView(CGRect frame, std::shared_ptr<UIPopoverController> popover,
                                       std::shared_ptr<UIView> box, UIPopoverArrowDirection arrow, CGRect anchor)
    : UIView(frame), popover_(std::move(popover)), box_(std::move(box)), arrow_(arrow), anchor_(anchor) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(box_);
}

std::shared_ptr<UIView> PopoverDimmingView::hitTest(CGPoint point) {
    std::shared_ptr<UIView> hit = UIView::hitTest(point);
    // A hit inside the box, a miss, or a popover already released needs no further choice; only a
    // touch on the bare dimming view goes on to the passthrough views.
    if (!hit || hit.get() != this || !popover_) return hit;
    for (const auto& passthrough : popover_->passthroughViews()) {
        // A view that cannot be touched, or sits in another window, must not let the touch
        // through.
        if (!passthrough->isReachableByTouch() || passthrough->window() != window()) continue;
        // With null this view counts as not hit, so the search goes on to the views beneath it.
        if (passthrough->pointInside(convertPointToView(point, passthrough.get()))) return nullptr;
    }
    return hit;
}

void PopoverDimmingView::touchesBegan(const UITouches& /*touches*/, const UIEvent& /*event*/) {
    // Held: the popover lets go of this view when it closes.
    std::shared_ptr<UIView> self = shared_from_this();
    // Works on a copy of the pointer, because closing may call releasePopover and clear the member
    // during the call.
    if (auto popover = popover_) popover->touchedOutside();
}


void PopoverDimmingView::addArrowPath(GraphicsContext& context, CGRect frame) const {
    const CGFloat left = frame.origin.x, top = frame.origin.y;
    const CGFloat right = CGRectGetMaxX(frame), bottom = CGRectGetMaxY(frame);
    // The base slides along its side to face the anchor, clear of the corners.
    auto along = [](CGFloat centre, CGFloat from, CGFloat to) {
        // Keeps the base 26 points from either end, the corner radius plus half the base. On a
        // side from 100 to 400 the centre stays within 126 to 374, so an anchor centred at 110
        // gives 126. The side must be at least 52 long for the limits not to cross.
        return std::clamp(centre, from + kFrameRadius + kArrowHalfWidth, to - kFrameRadius - kArrowHalfWidth);
    };
    const CGFloat x = along(CGRectGetMidX(anchor_), left, right);
    const CGFloat y = along(CGRectGetMidY(anchor_), top, bottom);
    context.beginPath();
    // The base lies a point inside the frame so no seam shows.
    if (arrow_ == UIPopoverArrowDirectionUp) {
        context.moveToPoint(x - kArrowHalfWidth, top + 1);
        // The tip lies on the anchor's near edge, here its bottom, as the anchor is above the box.
        // The other branches mirror this.
        context.addLineToPoint(x, CGRectGetMaxY(anchor_));
        context.addLineToPoint(x + kArrowHalfWidth, top + 1);
    } else if (arrow_ == UIPopoverArrowDirectionDown) {
        context.moveToPoint(x - kArrowHalfWidth, bottom - 1);
        context.addLineToPoint(x, CGRectGetMinY(anchor_));
        context.addLineToPoint(x + kArrowHalfWidth, bottom - 1);
    } else if (arrow_ == UIPopoverArrowDirectionLeft) {
        context.moveToPoint(left + 1, y - kArrowHalfWidth);
        context.addLineToPoint(CGRectGetMaxX(anchor_), y);
        context.addLineToPoint(left + 1, y + kArrowHalfWidth);
    } else if (arrow_ == UIPopoverArrowDirectionRight) {
        context.moveToPoint(right - 1, y - kArrowHalfWidth);
        context.addLineToPoint(CGRectGetMinX(anchor_), y);
        context.addLineToPoint(right - 1, y + kArrowHalfWidth);
    }
    context.closePath();
}

void PopoverDimmingView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    // The frame belongs to the box, so it is left out while the box is hidden or fully faded.
    if (!context || box_->isHidden() || box_->alpha() <= 0) return;
    const CGRect boxFrame = box_->frame();
    // Grows the box by the frame's width on each side: a box at 50 and 100 wide gives a frame at
    // 44 and 112 wide.
    const CGRect frame{{boxFrame.origin.x - kFrameWidth, boxFrame.origin.y - kFrameWidth},
                       {boxFrame.size.width + 2 * kFrameWidth, boxFrame.size.height + 2 * kFrameWidth}};
    // An arrow on top adds height above the frame, so the gradient starts at its tip; for the
    // other directions it starts at the frame's top.
    const CGFloat top = arrow_ == UIPopoverArrowDirectionUp ? CGRectGetMaxY(anchor_) : frame.origin.y;
    const Gradient navy({Color::rgb(0.3, 0.36, 0.46), Color::rgb(0.1, 0.13, 0.2), Color::rgb(0.05, 0.07, 0.11)});
    const auto addBox = [&] {
        context->beginPath();
        context->addRoundedRect(frame, kFrameRadius);
    };
    const auto addArrow = [&] { addArrowPath(*context, frame); };
    context->saveGState();
    // Lets frame and arrow fade together with the box.
    context->setAlpha(box_->alpha());
    // A soft dark edge around frame and arrow, then the frame's navy gradient over both.
    context->setStrokeColor(Color::white(0, 0.35));
    context->setLineWidth(3);
    // Both outlines are stroked before either shape is filled, so the fills cover the strokes'
    // inner halves and the line where arrow and frame meet.
    for (const auto& addPath : {std::function<void()>(addBox), std::function<void()>(addArrow)}) {
        addPath();
        context->strokePath();
    }
    for (const auto& addPath : {std::function<void()>(addBox), std::function<void()>(addArrow)}) {
        // Clips only ever narrow. Without a saved state for each shape, the arrow would be cut to
        // the part inside the box's frame.
        context->saveGState();
        addPath();
        context->clip();
        // Both shapes use the same end points, so their shades match where they join.
        context->drawLinearGradient(navy, {frame.origin.x, top}, {frame.origin.x, CGRectGetMaxY(frame)}, 0);
        context->restoreGState();
    }
    context->restoreGState();
}

}  // namespace velora::platform::ui
