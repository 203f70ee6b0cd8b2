#include "platform/ui/UIColor.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

CGFloat clamped(CGFloat component) { return std::clamp(component, 0.0, 1.0); }

}  // namespace

UIColor::UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
    : red_(clamped(red)), green_(clamped(green)), blue_(clamped(blue)), alpha_(clamped(alpha)) {}

UIColor UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return UIColor(red, green, blue, alpha);
}

UIColor UIColor::colorWithWhite(CGFloat white, CGFloat alpha) { return UIColor(white, white, white, alpha); }

UIColor UIColor::colorWithAlphaComponent(CGFloat alpha) const { return UIColor(red_, green_, blue_, alpha); }

std::string UIColor::description() const {
    return format("UIDeviceRGBColorSpace %g %g %g %g", red_, green_, blue_, alpha_);
}

}  // namespace velora::platform::ui
