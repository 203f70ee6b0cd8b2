#pragma once

#include <vector>

#include "platform/graphics/Color.h"

namespace velora::platform::graphics {

// Colour stops at locations from 0 to 1 in device RGB, for the context's
// linear and radial gradient calls. Pattern colours count as opaque black.
class Gradient {
public:
    struct Stop {
        double location;
        Color color;
    };
    // Without locations the colours are spread evenly from 0 to 1.
    explicit Gradient(const std::vector<Color>& colors, const std::vector<double>& locations = {});

    const std::vector<Stop>& stops() const { return stops_; }

private:
    std::vector<Stop> stops_;
};

// Whether a gradient also paints before its start and past its end with the
// first and last colour; flags combine.
enum GradientDrawingOptions : unsigned {
    kGradientDrawsBeforeStartLocation = 1,
    kGradientDrawsAfterEndLocation = 2,
};

}  // namespace velora::platform::graphics
