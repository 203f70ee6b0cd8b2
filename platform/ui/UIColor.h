#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A colour in the device RGB space, components from 0 to 1. A plain value;
// a view without a colour holds an empty std::optional<UIColor>.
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

    CGFloat red() const { return red_; }
    CGFloat green() const { return green_; }
    CGFloat blue() const { return blue_; }
    CGFloat alpha() const { return alpha_; }
    UIColor colorWithAlphaComponent(CGFloat alpha) const;

    // "UIDeviceRGBColorSpace 1 0 0 1", as the platform describes a colour.
    std::string description() const;

    bool operator==(const UIColor&) const = default;

private:
    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);

    CGFloat red_;
    CGFloat green_;
    CGFloat blue_;
    CGFloat alpha_;
};

}  // namespace velora::platform::ui
