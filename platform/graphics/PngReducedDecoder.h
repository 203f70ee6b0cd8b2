#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/ImageResult.h"

namespace velora::platform::graphics {

// A PNG decoded straight into a smaller picture, a stored row at a time:
// each pixel of the result is the average of the box of stored pixels it
// covers, so that the full-size picture never takes memory. For pictures
// stored without interlacing only (Adam7 hands its pixels over in passes).
// The stored size is checked against the limits first; damage and
// truncation are errors. Stateless; safe from any thread.
class PngReducedDecoder {
public:
    struct Header {
        int width;
        int height;
        bool interlaced;
    };

    // From the header chunk alone; none when the bytes are no PNG.
    static std::optional<Header> header(std::span<const std::uint8_t> bytes);
    // `width` x `height` pixels, each at most the stored side; the image's
    // scale is the reduction of the longer side, whose size in points it
    // keeps.
    static ImageResult decode(std::span<const std::uint8_t> bytes, int width, int height, const ImageLimits& limits);
};

}  // namespace velora::platform::graphics
