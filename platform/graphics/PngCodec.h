#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/Value.h"
#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/ImageResult.h"

namespace velora::platform::graphics {

// PNG over libpng. Decoding checks the header's size against the limits
// before taking pixel memory; a damaged or truncated file is an error.
// Encoding writes the stored pixels as they are (the orientation flag is not
// kept, as on the platform), with an alpha channel only when the image has
// one. Stateless; safe from any thread.
class PngCodec {
public:
    static bool matches(std::span<const std::uint8_t> bytes);
    static ImageResult decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits);
    static std::optional<Bytes> encode(const Image& image);
};

}  // namespace velora::platform::graphics
