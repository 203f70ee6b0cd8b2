#include "platform/stores/LibraryImage.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace velora::platform::stores {

std::shared_ptr<LibraryImage> LibraryImage::fromData(Bytes data, Presentation presentation) {
    ImageHeader header = ImageHeader::read(data);
    if (header.format == ImageHeader::Format::Unknown) return nullptr;
    return std::make_shared<LibraryImage>(std::make_shared<const Bytes>(std::move(data)), std::move(header),
                                          presentation);
}

std::shared_ptr<LibraryImage> LibraryImage::fromFile(const std::string& path, Presentation presentation) {
    auto data = FileManager::defaultManager().contentsAtPath(path);
    return data ? fromData(std::move(*data), presentation) : nullptr;
}

LibraryImage::LibraryImage(std::shared_ptr<const Bytes> data, ImageHeader header, Presentation presentation)
    : data_(std::move(data)),
      format_(header.format),
      pixelWidth_(header.width),
      pixelHeight_(header.height),
      presentation_(presentation),
      width_(header.width),
      height_(header.height) {
    if (presentation == Presentation::SquareThumbnail) {
        width_ = height_ = kThumbnailSide;
    } else if (presentation == Presentation::FullScreen && width_ > 0 && height_ > 0) {
        // Fitted into the screen, never enlarged.
        double scale = std::min({1.0, double(kScreenWidth) / width_, double(kScreenHeight) / height_});
        width_ = static_cast<std::uint32_t>(width_ * scale + 0.5);
        height_ = static_cast<std::uint32_t>(height_ * scale + 0.5);
    }
}

std::string LibraryImage::description() const {
    return platform::format("<UIImage %u x %u of %u x %u pixels>", width_, height_, pixelWidth_, pixelHeight_);
}

}  // namespace velora::platform::stores
