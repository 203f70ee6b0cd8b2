#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/graphics/DecodeOptions.h"
#include "platform/graphics/ImageResult.h"

namespace velora::platform::graphics {

// Decodes a picture in any format the system reads (PNG, JPEG, GIF's first
// frame, BMP), chosen by the data's signature, never by a file name. Empty
// data, damage and unknown formats are errors (ImageError). Stateless; safe
// from any thread.
class ImageDecoder {
public:
    static ImageResult decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});
    // Reads the file and decodes it with the scale its name gives (scaleForPath).
    static ImageResult decodeFile(const std::string& path, const DecodeOptions& options = {});
    // 2 for a file whose name ends in "@2x" before the extension, else 1.
    static double scaleForPath(const std::string& path);
};

}  // namespace velora::platform::graphics
