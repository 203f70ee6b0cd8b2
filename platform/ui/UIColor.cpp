/*
 * Builds colours as thin wrappers over the drawing layer's Color and compares them. Both component
 * factories go through Color, and a pattern's picture is kept inside that Color.
 */
#include "platform/ui/UIColor.h"

#include "platform/foundation/Format.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIColor UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return UIColor(Color::rgb(red, green, blue, alpha));
}

UIColor UIColor::colorWithWhite(CGFloat white, CGFloat alpha) { return UIColor(Color::white(white, alpha)); }

// Without an image the result is the clear colour, so a fill draws nothing.
UIColor UIColor::colorWithPatternImage(const UIImageRef& image) {
    return image ? UIColor(Color::patternImage(image->CGImage())) : clearColor();
}

// %g drops trailing zeros: red at half alpha reads "UIDeviceRGBColorSpace 1 0 0 0.5".
std::string UIColor::description() const {
    return format("UIDeviceRGBColorSpace %g %g %g %g", red(), green(), blue(), alpha());
}

bool UIColor::operator==(const UIColor& other) const {
    const auto& pattern = color_.pattern();
    const auto& otherPattern = other.color_.pattern();
    // A pattern never equals a plain colour, even when their components match.
    if (pattern.has_value() != otherPattern.has_value()) return false;
    if (pattern && (pattern->sharedBitmap() != otherPattern->sharedBitmap() || pattern->scale() != otherPattern->scale())) {
        return false;
    }
    return red() == other.red() && green() == other.green() && blue() == other.blue() && alpha() == other.alpha();
}

}  // namespace velora::platform::ui
