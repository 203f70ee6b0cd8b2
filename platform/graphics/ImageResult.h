#pragma once

#include <optional>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace velora::platform::graphics {

// A decoded picture or the reason there is none (an ImageError).
struct ImageResult {
    std::optional<Image> image;
    ErrorRef error;

    static ImageResult failure(int code, const std::string& description);
    explicit operator bool() const { return image.has_value(); }
};

}  // namespace velora::platform::graphics
