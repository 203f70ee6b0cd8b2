/*
 * Shrinks pictures, where the format allows it while they are being decoded. Both decoding paths
 * read a JPEG's stored size first and turn it into minimum dimensions, which lets the decoder drop
 * detail early; a redraw then does what is left of the reduction. Because the decoder may already
 * have shrunk the picture, later arithmetic refers back to the stored size.
 */
#include "platform/graphics/ImageScaling.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageError.h"
#include "platform/graphics/ImagePainter.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngReducedDecoder.h"

namespace velora::platform::graphics {

int ImageScaling::thumbnailDivisor(int pixelWidth, int thumbnailWidth) {
    if (thumbnailWidth <= 0) return 1;
    // Rounding down keeps the result no narrower than asked: 3264 / 160 gives 20, so 163.2 pixels
    // remain. 100 / 160 gives 0, which is raised to 1.
    return std::max(1, pixelWidth / thumbnailWidth);
}

std::optional<Image> ImageScaling::resized(const Image& image, CGSize size, double scale) {
    auto context = BitmapContext::create(size, false, scale);
    if (!context) return std::nullopt;
    context->context().drawImageInRect(image, {{0, 0}, size});
    return context->image();
}

namespace {

std::optional<Image> reducedBy(const Image& picture, double reduction) {
    const CGSize upright = picture.size();
    // size() is upright and in points, so multiplying by the scale gives upright pixels. At least
    // one pixel is kept, since a thin picture could round to none.
    const int width = std::max(1, static_cast<int>(std::lround(upright.width * picture.scale() * reduction)));
    const int height = std::max(1, static_cast<int>(std::lround(upright.height * picture.scale() * reduction)));
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) return std::nullopt;
    cairo_t* cr = cairo_create(bitmap->surface());
    ImagePainter::paint(cr, picture, {{0, 0}, {1.0 * width, 1.0 * height}}, 1);
    cairo_destroy(cr);
    // The painter has already applied the turn, hence Up. The scale shrinks with the pixels: 1000
    // pixels at scale 1 reduced by 0.25 become 250 at scale 0.25, still 1000 points.
    return Image(std::move(bitmap), picture.scale() * reduction, ImageOrientation::Up, picture.hasAlpha());
}

ImageResult reducedPng(std::span<const std::uint8_t> bytes, const PngReducedDecoder::Header& stored,
                       double reduction, const ImageLimits& limits) {
    const int width = std::max(1, static_cast<int>(std::lround(stored.width * reduction)));
    const int height = std::max(1, static_cast<int>(std::lround(stored.height * reduction)));
    return PngReducedDecoder::decode(bytes, width, height, limits);
}

}  // namespace

ImageResult ImageScaling::decodeWithin(std::span<const std::uint8_t> bytes, const ReductionTarget& target,
                                       const ImageLimits& limits) {
    // Interlaced PNGs, and those that need no reduction, fall through to the ordinary decoder
    // below.
    if (const auto png = PngReducedDecoder::header(bytes); png && !png->interlaced) {
        const double reduction = target.reductionFor(png->width, png->height);
        if (reduction < 1) return reducedPng(bytes, *png, reduction, limits);
    }
    DecodeOptions options{limits};
    std::optional<std::pair<int, int>> stored;
    if (JpegCodec::matches(bytes)) stored = JpegCodec::pixelSize(bytes);
    if (stored) {
        const double reduction = target.reductionFor(stored->first, stored->second);
        // Rounded up so that the decoder never goes below the target. A 4000 x 3000 JPEG at
        // reduction 0.3 asks for 1200 x 900 and is decoded at 2000 x 1500, as a quarter would be
        // too small.
        options.minimumWidth = static_cast<int>(std::ceil(stored->first * reduction));
        options.minimumHeight = static_cast<int>(std::ceil(stored->second * reduction));
    }
    ImageResult decoded = ImageDecoder::decode(bytes, options);
    if (!decoded) return decoded;
    Image picture = *decoded.image;
    const int storedLonger = stored ? std::max(stored->first, stored->second) : 0;
    const int decodedLonger = std::max(picture.pixelWidth(), picture.pixelHeight());
    // Makes up for what the decoder dropped: 4000 pixels decoded as 2000 halve the scale, so the
    // size in points stays that of the stored picture.
    if (storedLonger > decodedLonger) picture = picture.withScale(picture.scale() * decodedLonger / storedLonger);
    // Worked out afresh from the decoded pixels, so only the remaining part of the reduction is
    // applied.
    const double reduction = target.reductionFor(picture.pixelWidth(), picture.pixelHeight());
    if (reduction >= 1) return {std::move(picture), nullptr};
    auto reduced = reducedBy(picture, reduction);
    if (!reduced) return ImageResult::failure(ImageError::kTooLarge, "no memory for the reduced picture");
    return {std::move(reduced), nullptr};
}

ImageResult ImageScaling::decodeThumbnail(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                          int thumbnailWidth) {
    DecodeOptions options{limits};
    std::optional<std::pair<int, int>> stored;
    if (JpegCodec::matches(bytes)) stored = JpegCodec::pixelSize(bytes);
    if (stored) {
        const double divisor = thumbnailDivisor(stored->first, thumbnailWidth);
        // The divisor is a double so that ceil sees the fraction: 3264 / 20 is 163.2 and asks for
        // 164.
        options.minimumWidth = static_cast<int>(std::ceil(stored->first / divisor));
        options.minimumHeight = static_cast<int>(std::ceil(stored->second / divisor));
    }
    ImageResult decoded = ImageDecoder::decode(bytes, options);
    if (!decoded) return decoded;
    const Image& picture = *decoded.image;
    const int storedWidth = stored ? stored->first : picture.pixelWidth();
    // How far the decoder already went. A 3264 x 2448 JPEG comes out at 408 x 306, giving 8; the
    // width is then 408 * 8 / 20 = 163.2, the same as from the full picture.
    const double reduction = static_cast<double>(storedWidth) / picture.pixelWidth();
    const double divisor = thumbnailDivisor(storedWidth, thumbnailWidth);
    const CGSize upright = picture.size();
    auto thumbnail =
        resized(picture, {upright.width * reduction / divisor, upright.height * reduction / divisor});
    if (!thumbnail) return ImageResult::failure(ImageError::kTooLarge, "no memory for the thumbnail");
    return {std::move(thumbnail), nullptr};
}

}  // namespace velora::platform::graphics
