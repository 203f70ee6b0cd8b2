#pragma once

#include <functional>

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

// A rectangle whose size may be negative, as the platform allows; the
// functions read it in its standardised form (positive size).
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

// The smallest upright rectangle that holds the four corners of `rect` as
// `map` places them.
CGRect CGRectMapCorners(const CGRect& rect, const std::function<CGPoint(CGPoint)>& map);

}  // namespace velora::platform::graphics
