/*
 * Converts pictures to PNG bytes and back, keeping no state between calls.
 */
#include "Classes/session/store/ImageToDataTransformer.h"

#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/PngCodec.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::optional<Bytes> ImageToDataTransformer::transformedValue(const graphics::Image& image) const {
    return graphics::PngCodec::encode(image);
}

std::optional<graphics::Image> ImageToDataTransformer::reverseTransformedValue(const Bytes& data) const {
    // The format check comes first, so data of another kind never reaches the decoder, which then
    // applies the default limits.
    if (!graphics::PngCodec::matches(data)) return std::nullopt;
    return graphics::PngCodec::decode(data, graphics::ImageLimits{}).image;
}

}  // namespace velora::app
