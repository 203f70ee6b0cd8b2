#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/GifFrame.h"
#include "platform/graphics/ImageLimits.h"

namespace velora::platform::graphics {

// Reads a whole GIF stream with giflib into its frames, record by record, so
// that every size is checked before memory is taken: the logical screen must
// be within the limits, and all frames together may hold at most
// limits.maxPixels indices. A damaged or truncated stream is an error, as is
// a stream without frames. Stateless; safe from any thread.
class GifReader {
public:
    struct Contents {
        int canvasWidth = 0;
        int canvasHeight = 0;
        int loopCount = 1;  // 0 = forever; 1 without a NETSCAPE2.0 block
        std::vector<GifFrame> frames;
    };

    static bool matches(std::span<const std::uint8_t> bytes);
    static std::optional<Contents> read(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                        ErrorRef* error = nullptr);
};

}  // namespace velora::platform::graphics
