#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/Value.h"
#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// The EXIF "Orientation" tag of a JPEG's APP1 segment, read and written with
// libexif. The segment's payload starts with "Exif" and two zero bytes, as it
// stands after the marker and length in the file. Stateless; any thread.
class ExifOrientation {
public:
    // The tag's value (1 to 8 for a valid file) or nullopt when the payload
    // is not EXIF or has no such tag.
    static std::optional<int> read(std::span<const std::uint8_t> app1Payload);
    // A minimal payload holding only the orientation tag; empty on failure.
    static Bytes app1Payload(int exifValue);
};

}  // namespace velora::platform::graphics
