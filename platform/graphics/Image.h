#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageOrientation.h"

namespace velora::platform::graphics {

// A picture: a shared, read-only bitmap with the facts the platform's image
// keeps beside it (scale, orientation flag, stretch caps). Copies are cheap and
// share the pixels; every "with" operation returns a new image on the same
// bitmap. Safe to use from any thread.
class Image {
public:
    // `hasAlpha` says whether the pixels may be transparent (false for JPEG).
    explicit Image(std::shared_ptr<const Bitmap> bitmap, double scale = 1.0,
                   ImageOrientation orientation = ImageOrientation::Up, bool hasAlpha = true);

    const Bitmap& bitmap() const { return *bitmap_; }
    const std::shared_ptr<const Bitmap>& sharedBitmap() const { return bitmap_; }

    // The stored bitmap's size, before the orientation turns it.
    int pixelWidth() const { return bitmap_->width(); }
    int pixelHeight() const { return bitmap_->height(); }
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    bool hasAlpha() const { return hasAlpha_; }
    // The upright size in points: pixels / scale, width and height exchanged
    // for the left and right orientations.
    CGSize size() const;

    // Stretch caps in points. A stretchable image keeps its left and right caps
    // (the right one is width - left - 1) and its top and bottom caps (bottom =
    // height - top - 1) when drawn larger, and stretches the one-point middle; a
    // cap of 0 stretches the whole image along that axis.
    int leftCapWidth() const { return leftCapWidth_; }
    int topCapHeight() const { return topCapHeight_; }
    bool isStretchable() const { return leftCapWidth_ > 0 || topCapHeight_ > 0; }
    int rightCapWidth() const;
    int bottomCapHeight() const;

    Image stretchable(int leftCapWidth, int topCapHeight) const;
    Image withOrientation(ImageOrientation orientation) const;
    Image withScale(double scale) const;
    // The stored pixels inside `pixelRect` (rounded out to whole pixels and cut
    // to the bitmap), as a new bitmap of scale 1, upright flag and no caps;
    // nullopt when nothing is left.
    std::optional<Image> cropped(CGRect pixelRect) const;

private:
    std::shared_ptr<const Bitmap> bitmap_;
    double scale_;
    ImageOrientation orientation_;
    bool hasAlpha_;
    int leftCapWidth_ = 0;
    int topCapHeight_ = 0;
};

}  // namespace velora::platform::graphics
