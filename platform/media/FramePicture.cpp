#include "platform/media/FramePicture.h"

#include <cstring>

namespace velora::platform::media {

using graphics::Bitmap;

bool FramePicture::isWithinLimits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaximumSide && height <= kMaximumSide &&
           static_cast<double>(width) * height <= kMaximumPixels;
}

std::shared_ptr<Bitmap> FramePicture::toBitmap(const AVFrame& frame) {
    if (!isWithinLimits(frame.width, frame.height)) return nullptr;
    auto bitmap = Bitmap::create(frame.width, frame.height);
    // Cairo's ARGB32 words lie in memory as B, G, R, A on this machine; video is opaque.
    ScalerPtr scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                                    frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // libswscale writes whole vector blocks, past the end of an exact-size
    // buffer for some widths: it fills one of its own alignment and spare
    // bytes, whose rows are then copied.
    FramePtr scaled(av_frame_alloc());
    if (!bitmap || !scaler || !scaled) return nullptr;
    scaled->format = AV_PIX_FMT_BGRA;
    scaled->width = frame.width;
    scaled->height = frame.height;
    if (av_frame_get_buffer(scaled.get(), 0) < 0) return nullptr;
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, scaled->data, scaled->linesize);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * sizeof(std::uint32_t);
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(bitmap->row(y), scaled->data[0] + static_cast<std::ptrdiff_t>(y) * scaled->linesize[0], rowBytes);
    }
    bitmap->markDirty();
    return bitmap;
}

}  // namespace velora::platform::media
