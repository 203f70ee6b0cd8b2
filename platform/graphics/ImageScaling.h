#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/graphics/DecodeOptions.h"
#include "platform/graphics/ImageResult.h"
#include "platform/graphics/ReductionTarget.h"

namespace velora::platform::graphics {

// Redrawing pictures at another size, as the thumbnails of photos are made.
// Stateless; safe from any thread.
class ImageScaling {
public:
    static constexpr int kThumbnailWidth = 160;

    // The whole-number quotient of a picture's stored pixel width by the
    // thumbnail width, at least 1: a picture narrower than the thumbnail keeps
    // its size instead of being divided by zero.
    static int thumbnailDivisor(int pixelWidth, int thumbnailWidth = kThumbnailWidth);
    // The picture drawn upright over a new transparent picture of `size`
    // points at `scale`; nullopt for an empty size.
    static std::optional<Image> resized(const Image& image, CGSize size, double scale = 1.0);
    // A photo's thumbnail: its upright size divided by thumbnailDivisor of its
    // stored width, at scale 1. A JPEG is reduced while it is decoded to no
    // less than that size, so a camera photo never lives at full size.
    // A picture reduced as far as `target` asks, decoded once: a JPEG is
    // reduced while it is decoded, a PNG stored without interlacing a row at
    // a time, any other format after, its full-size pixels dropped. It keeps
    // its size in points (a larger scale's inverse), so that it lays out as
    // the full picture would.
    static ImageResult decodeWithin(std::span<const std::uint8_t> bytes, const ReductionTarget& target,
                                    const ImageLimits& limits = {});
    static ImageResult decodeThumbnail(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {},
                                       int thumbnailWidth = kThumbnailWidth);
};

}  // namespace velora::platform::graphics
