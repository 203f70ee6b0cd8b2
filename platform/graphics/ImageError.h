#pragma once

#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// The errors of decoding and encoding pictures.
class ImageError {
public:
    static constexpr const char* kDomain = "VeloraImageErrorDomain";

    static constexpr int kUnsupportedFormat = 1;  // not PNG, JPEG, GIF or BMP
    static constexpr int kCorruptData = 2;        // damaged, truncated or empty
    static constexpr int kTooLarge = 3;           // beyond the ImageLimits
    static constexpr int kUnreadableFile = 4;     // the file could not be read
    static constexpr int kEncodingFailed = 5;

    static ErrorRef make(int code, const std::string& description);
};

}  // namespace velora::platform::graphics
