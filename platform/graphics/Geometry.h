#pragma once

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// Geometry in points, the drawing calls' units. The view layer uses the same
// types for frames and bounds.
using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

}  // namespace velora::platform::graphics
