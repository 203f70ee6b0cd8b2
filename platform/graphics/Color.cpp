/*
 * Clamps every component to 0 to 1 when a colour is built or its alpha replaced, so rgb(1.5, -0.2,
 * 0.5) holds 1, 0 and 0.5.
 */
#include "platform/graphics/Color.h"

#include <algorithm>

namespace velora::platform::graphics {
namespace {

double unit(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

Color::Color(double red, double green, double blue, double alpha)
    : red_(unit(red)), green_(unit(green)), blue_(unit(blue)), alpha_(unit(alpha)) {}

Color Color::rgb(double red, double green, double blue, double alpha) { return Color(red, green, blue, alpha); }

Color Color::white(double white, double alpha) { return Color(white, white, white, alpha); }

// The components under a pattern are opaque black.
Color Color::patternImage(Image image) {
    Color color(0, 0, 0, 1);
    color.pattern_ = std::move(image);
    return color;
}

// Works on a copy, which keeps the pattern.
Color Color::withAlpha(double alpha) const {
    Color color = *this;
    color.alpha_ = unit(alpha);
    return color;
}

}  // namespace velora::platform::graphics
