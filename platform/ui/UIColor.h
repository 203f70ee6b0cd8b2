#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A colour in the device RGB space, components from 0 to 1, or a pattern
// that tiles a picture: the drawing layer's Color under the view layer's
// name. A plain value; a view without a colour holds an empty
// std::optional<UIColor>.
class UIColor {
public:
    static UIColor colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static UIColor colorWithWhite(CGFloat white, CGFloat alpha);
    static UIColor clearColor() { return colorWithWhite(0, 0); }
    static UIColor blackColor() { return colorWithWhite(0, 1); }
    static UIColor whiteColor() { return colorWithWhite(1, 1); }
    static UIColor grayColor() { return colorWithWhite(0.5, 1); }
    static UIColor darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
    static UIColor lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
    static UIColor redColor() { return colorWithRed(1, 0, 0, 1); }
    static UIColor greenColor() { return colorWithRed(0, 1, 0, 1); }
    static UIColor blueColor() { return colorWithRed(0, 0, 1, 1); }
    // Fills tile the picture from the view's origin.
    static UIColor colorWithPatternImage(const UIImageRef& image);

    CGFloat red() const { return color_.red(); }
    CGFloat green() const { return color_.green(); }
    CGFloat blue() const { return color_.blue(); }
    CGFloat alpha() const { return color_.alpha(); }
    UIColor colorWithAlphaComponent(CGFloat alpha) const { return UIColor(color_.withAlpha(alpha)); }
    // What the drawing calls take.
    const Color& CGColor() const { return color_; }

    // "UIDeviceRGBColorSpace 1 0 0 1", as the platform describes a colour.
    std::string description() const;

    // Patterns are equal when they tile the same pixels at the same scale.
    bool operator==(const UIColor& other) const;

private:
    explicit UIColor(Color color) : color_(std::move(color)) {}

    Color color_;
};

}  // namespace velora::platform::ui
