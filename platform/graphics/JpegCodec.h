#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/foundation/Value.h"
#include "platform/graphics/DecodeOptions.h"
#include "platform/graphics/ImageResult.h"

namespace velora::platform::graphics {

// JPEG over libjpeg-turbo. Decoding keeps the stored pixels and sets the
// image's orientation flag from the EXIF tag; it can reduce the picture while
// decoding (DecodeOptions' minimum size); the header's size is checked against
// the limits first, and damaged or truncated data is an error, not a grey
// patch. Encoding writes the EXIF tag for an image whose flag is not up.
// Transparent pixels encode as black. Stateless; safe from any thread.
class JpegCodec {
public:
    static bool matches(std::span<const std::uint8_t> bytes);
    static ImageResult decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
    // The stored width and height from the header alone.
    static std::optional<std::pair<int, int>> pixelSize(std::span<const std::uint8_t> bytes);
    // `quality` is the platform's compression quality from 0.0 to 1.0.
    static std::optional<Bytes> encode(const Image& image, double quality);

    // libjpeg's quality for the platform's: 10 + 90 x quality, rounded, so
    // 0.0 -> 10, 0.3 -> 37, 0.55 -> 60, 0.788 -> 81, 1.0 -> 100. Quality 0.0 is
    // the smallest file that still shows a recognisable picture (thumbnails
    // are stored at 0.0); libjpeg's own 1 would leave flat grey blocks.
    static int libjpegQuality(double quality);
    // The divisor (1, 2, 4 or 8) used for a picture of width x height when
    // both sides must stay at or above the minimum; 1 without a minimum.
    static int reductionFor(int width, int height, int minimumWidth, int minimumHeight);
};

}  // namespace velora::platform::graphics
