/*
 * Translates between EXIF orientation values and the platform's numbering, and gives the matrix
 * that takes a point of the upright picture back to the stored pixels. One table serves both
 * directions of the translation, so they cannot drift apart.
 */
#include "platform/graphics/ImageOrientation.h"

#include <array>

namespace velora::platform::graphics {
namespace {

// Index: the EXIF value less one.
constexpr std::array<ImageOrientation, 8> kByExifValue = {
    ImageOrientation::Up,           ImageOrientation::UpMirrored, ImageOrientation::Down,
    ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored, ImageOrientation::Right,
    ImageOrientation::RightMirrored, ImageOrientation::Left,
};

}  // namespace

bool swapsWidthAndHeight(ImageOrientation orientation) {
    switch (orientation) {
        case ImageOrientation::Left:
        case ImageOrientation::Right:
        case ImageOrientation::LeftMirrored:
        case ImageOrientation::RightMirrored:
            return true;
        default:
            return false;
    }
}

std::optional<ImageOrientation> orientationFromExif(int exifValue) {
    if (exifValue < 1 || exifValue > 8) return std::nullopt;
    return kByExifValue[static_cast<std::size_t>(exifValue - 1)];
}

int exifValue(ImageOrientation orientation) {
    // Searches the same table backwards: Right is found at index 5 and gives 6.
    for (std::size_t i = 0; i < kByExifValue.size(); ++i) {
        if (kByExifValue[i] == orientation) return static_cast<int>(i) + 1;
    }
    // A number that is no named orientation counts as upright.
    return 1;
}

CGAffineTransform uprightToStored(ImageOrientation orientation, double w, double h) {
    // Each row: stored x = a u + c v + tx, stored y = b u + d v + ty for the
    // upright point (u, v).
    switch (orientation) {
        case ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
        case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
        case ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
        case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
        case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
        // With stored pixels of 4 x 3 the upright picture is 3 x 4: its corner (0, 0) maps to (0,
        // 3), the stored bottom left, and (3, 0) maps to (0, 0).
        case ImageOrientation::Right: return {0, -1, 1, 0, 0, h};
        case ImageOrientation::RightMirrored: return {0, -1, -1, 0, w, h};
        case ImageOrientation::Left: return {0, 1, -1, 0, w, 0};
    }
    return {};
}

}  // namespace velora::platform::graphics
