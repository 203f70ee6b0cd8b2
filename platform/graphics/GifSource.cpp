/*
 * Composes GIF frames onto one canvas and returns the picture as it looks at a given index. The
 * canvas and framesApplied_ persist between calls, so playing forwards costs one frame per step,
 * while going back replays from the first frame. For each frame the order is draw, snapshot if it
 * is the one wanted, then dispose.
 */
#include "platform/graphics/GifSource.h"

#include <algorithm>
#include <cstring>

namespace velora::platform::graphics {

std::unique_ptr<GifSource> GifSource::open(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                           ErrorRef* error) {
    auto contents = GifReader::read(bytes, limits, error);
    if (!contents) return nullptr;
    return std::make_unique<GifSource>(std::move(*contents));
}

GifSource::GifSource(GifReader::Contents contents) : contents_(std::move(contents)) {}

double GifSource::delayAtIndex(std::size_t index) const {
    return index < count() ? contents_.frames[index].delaySeconds : 0;
}

CGSize GifSource::size() const {
    return {static_cast<CGFloat>(contents_.canvasWidth), static_cast<CGFloat>(contents_.canvasHeight)};
}

std::optional<Image> GifSource::imageAtIndex(std::size_t index) {
    if (index >= count()) return std::nullopt;
    // The canvas stands after the disposal of the last applied frame. After index 3,
    // framesApplied_ is 4: asking for 5 applies frames 4 and 5, while asking for 3 again clears
    // the canvas and starts over.
    if (index < framesApplied_ || canvas_.empty()) {
        canvas_.assign(static_cast<std::size_t>(contents_.canvasWidth) * contents_.canvasHeight, 0);
        framesApplied_ = 0;
    }
    std::optional<Image> result;
    for (; framesApplied_ <= index; ++framesApplied_) {
        const GifFrame& frame = contents_.frames[framesApplied_];
        std::vector<std::uint32_t> previous;
        // Saved before drawing, and only for frames that need it, since it copies the whole
        // canvas.
        if (frame.disposal == GifFrame::Disposal::RestorePrevious) previous = canvas_;
        drawFrame(frame);
        // Taken before disposal, which only prepares the canvas for the next frame.
        if (framesApplied_ == index) result = snapshot();
        if (frame.disposal == GifFrame::Disposal::RestoreBackground) clearRect(frame);
        if (frame.disposal == GifFrame::Disposal::RestorePrevious) canvas_ = std::move(previous);
    }
    return result;
}

void GifSource::drawFrame(const GifFrame& frame) {
    // Clips to the canvas: with a width of 10, a frame at left 8 and 4 wide draws columns 8 and 9.
    // Rows still advance by the full frame width.
    const int right = std::min(contents_.canvasWidth, frame.left + frame.width);
    const int bottom = std::min(contents_.canvasHeight, frame.top + frame.height);
    for (int y = frame.top; y < bottom; ++y) {
        const std::uint8_t* indices = frame.indices.data() + static_cast<std::size_t>(y - frame.top) * frame.width;
        std::uint32_t* target = canvas_.data() + static_cast<std::size_t>(y) * contents_.canvasWidth;
        for (int x = frame.left; x < right; ++x) {
            const std::uint8_t index = indices[x - frame.left];
            // Transparent pixels keep what earlier frames left there.
            if (index == frame.transparentIndex) continue;
            // An index past the palette shows black, as browsers do.
            target[x] = index < frame.palette.size() ? frame.palette[index] : 0xff000000u;
        }
    }
}

void GifSource::clearRect(const GifFrame& frame) {
    const int right = std::min(contents_.canvasWidth, frame.left + frame.width);
    const int bottom = std::min(contents_.canvasHeight, frame.top + frame.height);
    // A frame wholly right of the canvas would give std::fill a reversed range.
    if (right <= frame.left) return;
    for (int y = frame.top; y < bottom; ++y) {
        std::uint32_t* target = canvas_.data() + static_cast<std::size_t>(y) * contents_.canvasWidth;
        std::fill(target + frame.left, target + right, 0u);
    }
}

std::optional<Image> GifSource::snapshot() const {
    auto bitmap = Bitmap::create(contents_.canvasWidth, contents_.canvasHeight);
    if (!bitmap) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(contents_.canvasWidth) * 4;
    for (int y = 0; y < contents_.canvasHeight; ++y) {
        std::memcpy(bitmap->row(y), canvas_.data() + static_cast<std::size_t>(y) * contents_.canvasWidth, rowBytes);
    }
    bitmap->markDirty();
    // One pixel that is not fully opaque is enough to mark the image as having alpha.
    const bool hasAlpha = std::any_of(canvas_.begin(), canvas_.end(), [](std::uint32_t word) { return word >> 24 != 0xff; });
    return Image(std::move(bitmap), 1.0, ImageOrientation::Up, hasAlpha);
}

}  // namespace velora::platform::graphics
