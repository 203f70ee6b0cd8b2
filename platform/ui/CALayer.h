#pragma once

#include <optional>
#include <string>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/CATransition.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIView;

// The drawing properties a view keeps beside its geometry: rounded corners,
// a border, clipping of its content and sublayers to its bounds, and a
// picture shown as its content. Owned by its view (UIView::layer()); main
// thread only. A change shows at the next drawing (ScreenDamage).
class CALayer {
public:
    explicit CALayer(UIView& view) : view_(view) {}
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;

    // Draws the view and its subviews into `context` as the view shows them,
    // its bounds' origin at the context's origin (a scrolled view draws what
    // is scrolled into view), whatever its place, transform or hidden flag,
    // after the layout it asked for; for pictures made of views.
    void renderInContext(GraphicsContext& context) const;

    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius);
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width);
    // Opaque black unless set.
    UIColor borderColor() const { return borderColor_; }
    void setBorderColor(UIColor color);
    // The same flag as the view's clipsToBounds.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    const UIImageRef& contents() const { return contents_; }
    void setContents(UIImageRef contents);

    // Runs the transition on what the view shows (ViewAnimations); it cuts
    // short whatever moved the view's shown transform, whatever its key.
    void addAnimation(const CATransition& transition, const std::string& key);

private:
    UIView& view_;
    CGFloat cornerRadius_ = 0;
    CGFloat borderWidth_ = 0;
    UIColor borderColor_ = UIColor::blackColor();
    bool masksToBounds_ = false;
    UIImageRef contents_;
};

}  // namespace velora::platform::ui
