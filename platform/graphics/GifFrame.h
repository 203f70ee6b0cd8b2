#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// One image of a GIF stream as stored: palette indices for its rectangle of
// the logical screen, and how the frame is shown and put away.
struct GifFrame {
    static constexpr int kNoTransparency = -1;
    enum class Disposal { Keep, RestoreBackground, RestorePrevious };

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width x height, rows top to bottom
    std::vector<std::uint32_t> palette;  // premultiplied words, opaque
    int transparentIndex = kNoTransparency;
    Disposal disposal = Disposal::Keep;
    double delaySeconds = 0;  // as the file declares it
};

}  // namespace velora::platform::graphics
