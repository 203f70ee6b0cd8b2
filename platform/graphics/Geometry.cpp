/*
 * Maps a rectangle's four corners and takes the extremes of the results, so negative sizes and
 * rotations still give a positive size.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>

namespace velora::platform::graphics {

CGRect CGRectMapCorners(const CGRect& rect, const std::function<CGPoint(CGPoint)>& map) {
    const CGFloat left = rect.origin.x, right = rect.origin.x + rect.size.width;
    const CGFloat top = rect.origin.y, bottom = rect.origin.y + rect.size.height;
    const CGPoint corners[4] = {map({left, top}), map({right, top}), map({left, bottom}), map({right, bottom})};
    // Starting from a corner keeps the origin out of the result. A quarter turn (x, y) to (-y, x)
    // takes 2 x 1 at (0, 0) to 1 x 2 at (-1, 0).
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

}  // namespace velora::platform::graphics
