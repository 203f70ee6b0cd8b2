#include "platform/graphics/ImageScaling.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageError.h"
#include "platform/graphics/JpegCodec.h"

namespace velora::platform::graphics {

int ImageScaling::thumbnailDivisor(int pixelWidth, int thumbnailWidth) {
    if (thumbnailWidth <= 0) return 1;
    return std::max(1, pixelWidth / thumbnailWidth);
}

std::optional<Image> ImageScaling::resized(const Image& image, CGSize size, double scale) {
    auto context = BitmapContext::create(size, false, scale);
    if (!context) return std::nullopt;
    context->context().drawImageInRect(image, {{0, 0}, size});
    return context->image();
}

ImageResult ImageScaling::decodeThumbnail(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                          int thumbnailWidth) {
    DecodeOptions options{limits};
    std::optional<std::pair<int, int>> stored;
    if (JpegCodec::matches(bytes)) stored = JpegCodec::pixelSize(bytes);
    if (stored) {
        const double divisor = thumbnailDivisor(stored->first, thumbnailWidth);
        options.minimumWidth = static_cast<int>(std::ceil(stored->first / divisor));
        options.minimumHeight = static_cast<int>(std::ceil(stored->second / divisor));
    }
    ImageResult decoded = ImageDecoder::decode(bytes, options);
    if (!decoded) return decoded;
    const Image& picture = *decoded.image;
    const int storedWidth = stored ? stored->first : picture.pixelWidth();
    const double reduction = static_cast<double>(storedWidth) / picture.pixelWidth();
    const double divisor = thumbnailDivisor(storedWidth, thumbnailWidth);
    const CGSize upright = picture.size();
    auto thumbnail =
        resized(picture, {upright.width * reduction / divisor, upright.height * reduction / divisor});
    if (!thumbnail) return ImageResult::failure(ImageError::kTooLarge, "no memory for the thumbnail");
    return {std::move(thumbnail), nullptr};
}

}  // namespace velora::platform::graphics
