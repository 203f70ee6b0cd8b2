#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/stores/ImageHeader.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A picture of the photo library as its file holds it: the encoded bytes,
// the pixel size their header gives, and the size at which the platform
// presents it (the picture itself, fitted into the screen, or a square
// thumbnail). A thumbnail is a picture of its own: 150 x 150 pixels cut
// from the middle of the photo, encoded as JPEG and kept decoded. Immutable;
// usable on any thread.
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

    // The square thumbnail of a photo file, decoded within the image limits
    // and reduced while decoding; null for a file that is not a whole picture.
    static std::shared_ptr<LibraryImage> thumbnailFromFile(const std::string& path);

    LibraryImage(std::shared_ptr<const Bytes> data, ImageHeader header, Presentation presentation,
                 std::optional<Image> pixels = std::nullopt);

    const Bytes& data() const { return *data_; }
    ImageHeader::Format format() const { return format_; }
    std::uint32_t pixelWidth() const { return pixelWidth_; }
    std::uint32_t pixelHeight() const { return pixelHeight_; }
    Presentation presentation() const { return presentation_; }
    // The presented size in points.
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // The pixels to show, at the presented size or above it: the kept ones
    // of a thumbnail, the bytes decoded (a JPEG reduced while decoding)
    // otherwise; none for damaged bytes or a picture beyond the image limits.
    std::optional<Image> decoded() const;
    // What keeping this picture costs: its bytes and its kept pixels.
    std::size_t memoryBytes() const;

    std::string description() const override;

private:
    std::shared_ptr<const Bytes> data_;
    ImageHeader::Format format_;
    std::uint32_t pixelWidth_;
    std::uint32_t pixelHeight_;
    Presentation presentation_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::optional<Image> pixels_;
};

}  // namespace velora::platform::stores
