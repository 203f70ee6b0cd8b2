#pragma once

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/media/FfmpegHandles.h"

namespace velora::platform::media {

// A decoded video frame as a picture (libswscale), and the largest frame
// worth converting: anything bigger is taken for a damaged or hostile file.
class FramePicture {
public:
    static constexpr int kMaximumSide = 8192;
    static constexpr double kMaximumPixels = 50e6;

    FramePicture() = delete;

    static bool isWithinLimits(int width, int height);
    // Null when the frame is outside the limits or cannot be converted.
    static std::shared_ptr<graphics::Bitmap> toBitmap(const AVFrame& frame);
};

}  // namespace velora::platform::media
