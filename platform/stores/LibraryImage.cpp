/*
 * Turns encoded image bytes into picture objects and works out the size at which each is shown.
 * fromFile hands its bytes to fromData, which reads just the header, so the pixels stay undecoded
 * until decoded() is called. thumbnailFromFile instead decodes, crops, scales and encodes up front
 * and gives the finished pixels to the constructor. The size the constructor derives is later the
 * minimum that decoded() asks of the decoder.
 */
#include "platform/stores/LibraryImage.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/JpegCodec.h"

namespace velora::platform::stores {

std::shared_ptr<LibraryImage> LibraryImage::fromData(Bytes data, Presentation presentation) {
    // The header has to be read before the bytes are moved into the shared buffer below.
    ImageHeader header = ImageHeader::read(data);
    if (header.format == ImageHeader::Format::Unknown) return nullptr;
    return std::make_shared<LibraryImage>(std::make_shared<const Bytes>(std::move(data)), std::move(header),
                                          presentation);
}

std::shared_ptr<LibraryImage> LibraryImage::fromFile(const std::string& path, Presentation presentation) {
    auto data = FileManager::defaultManager().contentsAtPath(path);
    return data ? fromData(std::move(*data), presentation) : nullptr;
}

std::shared_ptr<LibraryImage> LibraryImage::thumbnailFromFile(const std::string& path) {
    constexpr double kThumbnailQuality = 0.8;
    const auto data = FileManager::defaultManager().contentsAtPath(path);
    if (!data) return nullptr;
    const ImageResult reduced = ImageScaling::decodeThumbnail(*data, ImageLimits{}, kThumbnailSide);
    if (!reduced) return nullptr;
    const double width = reduced.image->pixelWidth();
    const double height = reduced.image->pixelHeight();
    const double side = std::min(width, height);
    // The largest square in the middle: a 200 x 150 picture has side 150 and is cut from x = 25, y
    // = 0. Cropping first keeps the scaling to a square from stretching the picture.
    const auto square = reduced.image->cropped({{(width - side) / 2, (height - side) / 2}, {side, side}});
    if (!square) return nullptr;
    auto pixels = ImageScaling::resized(*square, {double(kThumbnailSide), double(kThumbnailSide)});
    if (!pixels) return nullptr;
    auto encoded = JpegCodec::encode(*pixels, kThumbnailQuality);
    if (!encoded) return nullptr;
    // Read from the new JPEG, so the recorded pixel size is the thumbnail's and not the photo's.
    ImageHeader header = ImageHeader::read(*encoded);
    return std::make_shared<LibraryImage>(std::make_shared<const Bytes>(std::move(*encoded)), std::move(header),
                                          Presentation::SquareThumbnail, std::move(pixels));
}

LibraryImage::LibraryImage(std::shared_ptr<const Bytes> data, ImageHeader header, Presentation presentation,
                           std::optional<Image> pixels)
    : data_(std::move(data)),
      format_(header.format),
      pixelWidth_(header.width),
      pixelHeight_(header.height),
      presentation_(presentation),
      width_(header.width),
      height_(header.height),
      pixels_(std::move(pixels)) {
    if (presentation == Presentation::SquareThumbnail) {
        // fromData can ask for this presentation too; the bytes are then still the whole picture
        // and just the presented size is square.
        width_ = height_ = kThumbnailSide;
    } else if (presentation == Presentation::FullScreen && width_ > 0 && height_ > 0) {
        // Fitted into the screen, never enlarged.
        double scale = std::min({1.0, double(kScreenWidth) / width_, double(kScreenHeight) / height_});
        // Adding 0.5 rounds to the nearest pixel. For 3000 x 2000 the scale is min(1, 0.341,
        // 0.384) = 0.341, which gives 1024 x 683.
        width_ = static_cast<std::uint32_t>(width_ * scale + 0.5);
        height_ = static_cast<std::uint32_t>(height_ * scale + 0.5);
    }
}

std::optional<Image> LibraryImage::decoded() const {
    if (pixels_) return pixels_;
    DecodeOptions options;
    if (presentation_ != Presentation::Original) {
        options.minimumWidth = static_cast<int>(width_);
        options.minimumHeight = static_cast<int>(height_);
    }
    return ImageDecoder::decode(*data_, options).image;
}

std::size_t LibraryImage::memoryBytes() const {
    std::size_t bytes = data_->size();
    if (pixels_) bytes += static_cast<std::size_t>(pixels_->bitmap().stride()) * pixels_->pixelHeight();
    return bytes;
}

std::string LibraryImage::description() const {
    return platform::format("<UIImage %u x %u of %u x %u pixels>", width_, height_, pixelWidth_, pixelHeight_);
}

}  // namespace velora::platform::stores
