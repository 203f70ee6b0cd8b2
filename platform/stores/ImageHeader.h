#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// What the first bytes of an image file tell without decoding it: the
// format, the pixel size and, for JPEG, the EXIF block (the payload of the
// APP1 segment that starts "Exif\0\0"). Reads JPEG (segments up to the frame header), PNG
// (IHDR) and GIF (logical screen). Anything else, or a file cut short, gives
// what could be read, size 0 x 0 when the size was not reached. Pure.
struct ImageHeader {
    enum class Format { Unknown, Jpeg, Png, Gif };

    // Enough for the header and EXIF block of ordinary photos.
    static constexpr std::size_t kHeadSize = 256 * 1024;

    Format format = Format::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes exif;

    static ImageHeader read(std::span<const std::uint8_t> head);
    // Reads the head of a file; Unknown when it cannot be opened.
    static ImageHeader readFile(const std::string& path);
};

}  // namespace velora::platform::stores
