/*
 * Encodes a picture's underlying image as PNG or JPEG through the codecs, answering an empty
 * result for a null picture before its image is touched.
 */
#include "platform/ui/UIImageRepresentation.h"

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::optional<Bytes> UIImagePNGRepresentation(const UIImageRef& image) {
    if (!image) return std::nullopt;
    return PngCodec::encode(image->CGImage());
}

std::optional<Bytes> UIImageJPEGRepresentation(const UIImageRef& image, CGFloat compressionQuality) {
    if (!image) return std::nullopt;
    return JpegCodec::encode(image->CGImage(), compressionQuality);
}

}  // namespace velora::platform::ui
