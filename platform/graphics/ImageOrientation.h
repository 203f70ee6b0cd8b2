#pragma once

#include <optional>

#include "platform/graphics/AffineTransform.h"

namespace velora::platform::graphics {

// How an image's stored pixels are turned to show it upright, with the
// platform's numbering (0 up, 1 down, 2 left, 3 right, 4 to 7 their mirrored
// forms in the same order).
enum class ImageOrientation : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// Left and right (mirrored or not) show the stored width as the height.
bool swapsWidthAndHeight(ImageOrientation orientation);

// The EXIF "Orientation" tag values 1 to 8; nullopt for any other value.
std::optional<ImageOrientation> orientationFromExif(int exifValue);
int exifValue(ImageOrientation orientation);

// Maps a point of the upright picture (in stored pixels, after the turn) to the
// stored pixel it shows, for a bitmap of pixelWidth x pixelHeight.
CGAffineTransform uprightToStored(ImageOrientation orientation, double pixelWidth, double pixelHeight);

}  // namespace velora::platform::graphics
