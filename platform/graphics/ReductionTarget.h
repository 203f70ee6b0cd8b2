#pragma once

#include <algorithm>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// How far a decoder reduces a picture, never enlarging it: until its longer
// side fits `maxSide` pixels (any size when not positive), and further, for
// a tile that the picture fills, until its shorter side is `coverSide`
// pixels (no tile when not positive).
struct ReductionTarget {
    int maxSide = 0;
    int coverSide = 0;

    // The factor, at most 1, for a picture of width x height pixels.
    double reductionFor(double width, double height) const {
        double reduction = 1.0;
        const double longer = std::max(width, height);
        const double shorter = std::min(width, height);
        if (coverSide > 0 && shorter > coverSide) reduction = coverSide / shorter;
        if (maxSide > 0 && longer * reduction > maxSide) reduction = maxSide / longer;
        return reduction;
    }

    // A target that keeps at least the detail of both.
    static ReductionTarget widest(const ReductionTarget& a, const ReductionTarget& b) {
        const auto larger = [](int x, int y) { return x <= 0 || y <= 0 ? 0 : std::max(x, y); };
        return {larger(a.maxSide, b.maxSide), larger(a.coverSide, b.coverSide)};
    }
};

}  // namespace velora::platform::graphics
