/*
 * Implements a picture value whose changes are made on copies sharing one bitmap. The stretchable
 * and with calls alter only the facts beside the pixels; cropped alone allocates and fills a new
 * bitmap.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velora::platform::graphics {

// A scale that is not positive becomes 1, so size() never divides by zero.
Image::Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation, bool hasAlpha)
    : bitmap_(std::move(bitmap)), scale_(scale > 0 ? scale : 1.0), orientation_(orientation), hasAlpha_(hasAlpha) {}

CGSize Image::size() const {
    const double width = pixelWidth() / scale_;
    const double height = pixelHeight() / scale_;
    if (swapsWidthAndHeight(orientation_)) return {height, width};
    return {width, height};
}

int Image::rightCapWidth() const {
    if (leftCapWidth_ <= 0) return 0;
    // Measured on the turned size in whole points: width 21 with a left cap of 10 leaves 10. Caps
    // wider than the image give 0.
    return std::max(0, static_cast<int>(size().width) - leftCapWidth_ - 1);
}

int Image::bottomCapHeight() const {
    if (topCapHeight_ <= 0) return 0;
    return std::max(0, static_cast<int>(size().height) - topCapHeight_ - 1);
}

Image Image::stretchable(int leftCapWidth, int topCapHeight) const {
    Image result = *this;
    result.leftCapWidth_ = std::max(0, leftCapWidth);
    result.topCapHeight_ = std::max(0, topCapHeight);
    return result;
}

Image Image::withOrientation(ImageOrientation orientation) const {
    Image result = *this;
    result.orientation_ = orientation;
    return result;
}

Image Image::withScale(double scale) const {
    Image result = *this;
    result.scale_ = scale > 0 ? scale : 1.0;
    return result;
}

std::optional<Image> Image::cropped(CGRect pixelRect) const {
    // An x of 1.2 and width of 2.5 take columns 1 to 3: the left edge rounds down to 1, the right
    // edge 3.7 up to 4, which is excluded.
    const int left = std::max(0, static_cast<int>(std::floor(pixelRect.origin.x)));
    const int top = std::max(0, static_cast<int>(std::floor(pixelRect.origin.y)));
    const int right = std::min(pixelWidth(), static_cast<int>(std::ceil(pixelRect.origin.x + pixelRect.size.width)));
    const int bottom =
        std::min(pixelHeight(), static_cast<int>(std::ceil(pixelRect.origin.y + pixelRect.size.height)));
    if (right <= left || bottom <= top) return std::nullopt;
    auto part = Bitmap::create(right - left, bottom - top);
    if (!part) return std::nullopt;
    for (int y = top; y < bottom; ++y) {
        // The offset `left` counts pixels, while the copy length counts bytes, four to a pixel.
        std::memcpy(part->row(y - top), bitmap_->row(y) + left, static_cast<std::size_t>(right - left) * 4);
    }
    part->markDirty();
    return Image(std::move(part), 1.0, ImageOrientation::Up, hasAlpha_);
}

}  // namespace velora::platform::graphics
