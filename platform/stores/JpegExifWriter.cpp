/*
 * Rebuilds a JPEG as start marker, new EXIF segment, the old segments except EXIF ones, then the
 * rest from the scan on. Any segment that does not fit the bytes gives nothing instead of a
 * partial file.
 */
#include "platform/stores/JpegExifWriter.h"

#include <cstring>

namespace velora::platform::stores {

namespace {

// The 16-bit length field counts its own two bytes, leaving 65533 for the block.
constexpr std::size_t kLargestSegment = 0xFFFF - 2;

bool isExifSegment(const Bytes& jpeg, std::size_t at, std::size_t length) {
    // Other data also travels in APP1, so the prefix decides; 8 is the length field plus those six
    // bytes.
    return jpeg[at + 1] == 0xE1 && length >= 8 && std::memcmp(jpeg.data() + at + 4, "Exif\0\0", 6) == 0;
}

}  // namespace

std::optional<Bytes> JpegExifWriter::withExif(const Bytes& jpeg, const Bytes& exifBlock) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || exifBlock.size() > kLargestSegment) return std::nullopt;
    std::size_t length = exifBlock.size() + 2;
    // A 300-byte block has length 302, written as 01 2E.
    Bytes result{0xFF, 0xD8, 0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    result.insert(result.end(), exifBlock.begin(), exifBlock.end());

    // Copy the segments before the scan, leaving out old EXIF segments; the
    // scan and everything after it go over unchanged.
    std::size_t at = 2;
    while (true) {
        if (at + 4 > jpeg.size() || jpeg[at] != 0xFF) return std::nullopt;
        std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;
        std::size_t segment = (static_cast<std::size_t>(jpeg[at + 2]) << 8) | jpeg[at + 3];
        if (segment < 2 || at + 2 + segment > jpeg.size()) return std::nullopt;
        if (!isExifSegment(jpeg, at, segment))
            result.insert(result.end(), jpeg.begin() + static_cast<long>(at),
                          jpeg.begin() + static_cast<long>(at + 2 + segment));
        at += 2 + segment;
    }
    result.insert(result.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    return result;
}

}  // namespace velora::platform::stores
