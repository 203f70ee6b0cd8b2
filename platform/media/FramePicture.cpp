#include "platform/media/FramePicture.h"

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
    if (!bitmap || !scaler) return nullptr;
    std::uint8_t* planes[4] = {bitmap->data(), nullptr, nullptr, nullptr};
    int strides[4] = {bitmap->stride(), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    bitmap->markDirty();
    return bitmap;
}

}  // namespace velora::platform::media
