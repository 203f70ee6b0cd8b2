#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/ImageResult.h"

namespace velora::platform::graphics {

// Windows bitmaps: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel with
// palettes or bit-field masks, bottom-up or top-down, with the core, info and
// V4/V5 headers. Run-length compressed files are reported as unsupported.
// Every offset and length is checked against the data before it is read.
// Stateless; safe from any thread.
class BmpDecoder {
public:
    static bool matches(std::span<const std::uint8_t> bytes);
    static ImageResult decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits);
};

}  // namespace velora::platform::graphics
