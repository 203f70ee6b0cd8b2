#pragma once

#include <optional>

#include "platform/graphics/Image.h"

namespace velora::platform::graphics {

// A colour in device RGB with straight (not premultiplied) components from 0
// to 1, or a pattern that tiles an image, as the platform's colour object
// offers them. A value; safe to share between threads.
class Color {
public:
    static Color rgb(double red, double green, double blue, double alpha = 1.0);
    static Color white(double white, double alpha = 1.0);
    static Color black() { return white(0); }
    static Color clear() { return white(0, 0); }
    // Fills tile the image from the context's origin, at the image's scale.
    static Color patternImage(Image image);

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    const std::optional<Image>& pattern() const { return pattern_; }

    Color withAlpha(double alpha) const;

private:
    Color(double red, double green, double blue, double alpha);
    double red_;
    double green_;
    double blue_;
    double alpha_;
    std::optional<Image> pattern_;
};

}  // namespace velora::platform::graphics
