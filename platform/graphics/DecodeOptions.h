#pragma once

#include "platform/graphics/ImageLimits.h"

namespace velora::platform::graphics {

// What a decoder is asked for. A minimum size lets the JPEG decoder reduce the
// picture while decoding (by 1/2, 1/4 or 1/8, the largest reduction that keeps
// both sides at or above the minimum); other formats decode at full size.
struct DecodeOptions {
    ImageLimits limits;
    int minimumWidth = 0;
    int minimumHeight = 0;
};

}  // namespace velora::platform::graphics
