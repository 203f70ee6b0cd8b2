/*
 * Holds a view's drawing properties and reports their changes to ScreenDamage. Rendering goes on
 * to ViewRenderer and transitions to ViewAnimations, both with the view this layer refers to. The
 * setters report even when the value is the same, except the clipping flag's, which reports only a
 * real change.
 */
#include "platform/ui/CALayer.h"

#include "platform/ui/ScreenDamage.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void CALayer::renderInContext(GraphicsContext& context) const {
    // Layout comes before the bounds are read and the content is drawn, so the picture shows
    // subviews in their final places.
    view_.layoutIfNeeded();
    const CGPoint origin = view_.bounds().origin;
    context.saveGState();
    // With a bounds origin of (0, 50), content at y = 50 lands at y = 0 of the context.
    context.translateCTM(-origin.x, -origin.y);
    ViewRenderer::drawContent(view_, context);
    context.restoreGState();
}

void CALayer::addAnimation(const CATransition& transition, const std::string&) {
    const CGSize size = view_.bounds().size;
    // Where the content starts, relative to its place: a view 320 wide coming from the left starts
    // at x = -320.
    CGPoint offset{};
    switch (transition.subtype) {
        case CATransition::Subtype::FromLeft: offset.x = -size.width; break;
        case CATransition::Subtype::FromRight: offset.x = size.width; break;
        case CATransition::Subtype::FromTop: offset.y = -size.height; break;
        case CATransition::Subtype::FromBottom: offset.y = size.height; break;
    }
    ViewAnimations::shared().pushIn(view_, offset, transition.duration);
}

void CALayer::setCornerRadius(CGFloat radius) {
    cornerRadius_ = radius;
    ScreenDamage::shared().viewNeedsDisplay(view_);
}

void CALayer::setBorderWidth(CGFloat width) {
    borderWidth_ = width;
    ScreenDamage::shared().viewNeedsDisplay(view_);
}

void CALayer::setBorderColor(UIColor color) {
    borderColor_ = color;
    ScreenDamage::shared().viewNeedsDisplay(view_);
}

void CALayer::setMasksToBounds(bool masks) {
    // Reported before the flag is stored, while the view still has its old clipping.
    if (masks != masksToBounds_) ScreenDamage::shared().viewWillMove(view_);
    masksToBounds_ = masks;
}

void CALayer::setContents(UIImageRef contents) {
    contents_ = std::move(contents);
    ScreenDamage::shared().viewNeedsDisplay(view_);
}

}  // namespace velora::platform::ui
