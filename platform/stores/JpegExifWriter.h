#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// Puts an EXIF block into a JPEG file's bytes: the block becomes the APP1
// segment right after the start marker, in place of any EXIF segment the
// file had; the image data stays as it was. Pure.
class JpegExifWriter {
public:
    // Nothing for bytes that are not a JPEG file, whose segments cannot be
    // walked, or a block too large for one segment.
    static std::optional<Bytes> withExif(const Bytes& jpeg, const Bytes& exifBlock);
};

}  // namespace velora::platform::stores
