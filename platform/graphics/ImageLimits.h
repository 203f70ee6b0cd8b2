#pragma once

#include <cstdint>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// The largest picture a decoder accepts from a file or the network: beyond
// either bound decoding fails with ImageError::kTooLarge before any pixel
// memory is taken. The defaults admit every camera photo of the platform's
// devices (3264 x 2448) with room to spare, and cap one bitmap at 200 MB.
struct ImageLimits {
    std::int64_t maxSide = 16384;
    std::int64_t maxPixels = 50'000'000;

    bool allows(std::int64_t width, std::int64_t height) const {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
    }
};

}  // namespace velora::platform::graphics
