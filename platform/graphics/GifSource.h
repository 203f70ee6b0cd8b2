#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/GifReader.h"
#include "platform/graphics/Image.h"

namespace velora::platform::graphics {

// The frames of an animated GIF as pictures, the way the platform's image
// source gives them: frame i is the logical screen after frames 0 to i were
// drawn in turn, each put away by its disposal method before the next. Frames
// are composed on demand; asking for them in order costs one frame each, going
// back starts again from frame 0. One thread at a time.
class GifSource {
public:
    // nullptr and `error` set when the stream cannot be read (GifReader).
    static std::unique_ptr<GifSource> open(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {},
                                           ErrorRef* error = nullptr);
    explicit GifSource(GifReader::Contents contents);

    std::size_t count() const { return contents_.frames.size(); }
    // The delay the file declares after frame `index`, in seconds; 0 out of range.
    double delayAtIndex(std::size_t index) const;
    int loopCount() const { return contents_.loopCount; }
    CGSize size() const;

    // nullopt out of range, or when no memory is left for the picture.
    std::optional<Image> imageAtIndex(std::size_t index);

private:
    GifReader::Contents contents_;
    std::vector<std::uint32_t> canvas_;
    std::size_t framesApplied_ = 0;

    void drawFrame(const GifFrame& frame);
    void clearRect(const GifFrame& frame);
    std::optional<Image> snapshot() const;
};

}  // namespace velora::platform::graphics
