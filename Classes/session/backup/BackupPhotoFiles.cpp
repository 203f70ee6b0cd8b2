/*
 * Turns the bytes of one photo into the three files a backup syncs. The bytes are decoded once,
 * and that picture feeds the optional recompression, the full-size thumbnail and the smaller cell,
 * which ImageHelper scales.
 */
#include "Classes/session/backup/BackupPhotoFiles.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Text.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "Classes/session/backup/ImageHelper.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kExtensionMark = "&ext=";
constexpr const char* kDefaultExtension = "png";

}  // namespace

std::optional<BackupPhotoFiles> BackupPhotoFiles::make(const Bytes& data, int picType) {
    auto decoded = graphics::ImageDecoder::decode(data);
    if (!decoded) return std::nullopt;
    const Image& picture = *decoded.image;
    BackupPhotoFiles files;
    files.photo = data;
    if (picType == 1) {
        const auto png = graphics::PngCodec::encode(picture);
        // The PNG is encoded only to measure it and is then dropped: at 513,023 bytes the photo
        // stays as read, at 513,024 it becomes a JPEG. If that encoding fails, the original bytes
        // are kept.
        if (png && isCompressed(picType, png->size())) {
            files.photo = graphics::JpegCodec::encode(picture, kCompressedQuality).value_or(data);
        }
    }
    auto thumbnail = graphics::JpegCodec::encode(picture, kThumbnailQuality);
    const auto fitted = ImageHelper::imageFitInSize(picture, cellSize(picture.pixelWidth(), picture.pixelHeight()));
    auto cell = fitted ? graphics::JpegCodec::encode(*fitted, kThumbnailQuality) : std::nullopt;
    // Both previews are required, so a caller never gets a set with an empty one.
    if (!thumbnail || !cell) return std::nullopt;
    files.thumbnail = std::move(*thumbnail);
    files.cell = std::move(*cell);
    return files;
}

graphics::CGSize BackupPhotoFiles::cellSize(int pixelWidth, int pixelHeight) {
    // Whole-number division: 4032 by 3024 gives k = 25 and a cell of 161.28 by 120.96, while a
    // width of 319 gives k = 1 and keeps its size.
    const int k = std::max(pixelWidth / kCellStep, 1);
    return {static_cast<float>(pixelWidth) / static_cast<float>(k), static_cast<float>(pixelHeight) / static_cast<float>(k)};
}

std::string BackupPhotoFiles::extensionOf(const std::string& photoURL) {
    const auto mark = photoURL.rfind(kExtensionMark);
    if (mark == std::string::npos) return kDefaultExtension;
    std::string extension;
    for (char c : Text::lowercase(photoURL.substr(mark + std::char_traits<char>::length(kExtensionMark)))) {
        // The cast matters because isalnum is undefined for negative char values, which bytes
        // beyond ASCII can be.
        if (std::isalnum(static_cast<unsigned char>(c))) extension.push_back(c);
    }
    return extension;
}

}  // namespace velora::app
