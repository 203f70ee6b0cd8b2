/*
 * Builds the failed form of a result: no image, and an error to say why.
 */
#include "platform/graphics/ImageResult.h"

#include "platform/graphics/ImageError.h"

namespace velora::platform::graphics {

ImageResult ImageResult::failure(int code, const std::string& description) {
    return {std::nullopt, ImageError::make(code, description)};
}

}  // namespace velora::platform::graphics
