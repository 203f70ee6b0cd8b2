#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/stores/ImageHeader.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A picture of the photo library as its file holds it: the encoded bytes,
// the pixel size their header gives, and the size at which the platform
// presents it (the picture itself, fitted into the screen, or a square
// thumbnail). Decoded pixels come with image decoding; until then a caller
// that needs them decodes the bytes. Immutable; usable on any thread.
class LibraryImage : public Object {
public:
    enum class Presentation { Original, FullScreen, SquareThumbnail };
    static constexpr std::uint32_t kScreenWidth = 1024;
    static constexpr std::uint32_t kScreenHeight = 768;
    static constexpr std::uint32_t kThumbnailSide = 150;

    // Null for bytes whose format is not a known image format.
    static std::shared_ptr<LibraryImage> fromData(Bytes data, Presentation presentation = Presentation::Original);
    static std::shared_ptr<LibraryImage> fromFile(const std::string& path,
                                                  Presentation presentation = Presentation::Original);

    LibraryImage(std::shared_ptr<const Bytes> data, ImageHeader header, Presentation presentation);

    const Bytes& data() const { return *data_; }
    ImageHeader::Format format() const { return format_; }
    std::uint32_t pixelWidth() const { return pixelWidth_; }
    std::uint32_t pixelHeight() const { return pixelHeight_; }
    Presentation presentation() const { return presentation_; }
    // The presented size in points.
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    std::string description() const override;

private:
    std::shared_ptr<const Bytes> data_;
    ImageHeader::Format format_;
    std::uint32_t pixelWidth_;
    std::uint32_t pixelHeight_;
    Presentation presentation_;
    std::uint32_t width_;
    std::uint32_t height_;
};

}  // namespace velora::platform::stores
