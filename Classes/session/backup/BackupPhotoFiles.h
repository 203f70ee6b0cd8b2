#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The three sync files of one backed-up photo: the photo as read (or, with
// the picture-quality setting 1 and a PNG encoding of at least 513,024
// bytes, its JPEG at quality 0.3), the full photo as JPEG at quality 0.0,
// and the cell thumbnail fitted into (width / k, height / k), k the whole
// number of 160-pixel steps in the width (1 for narrower photos), as JPEG at
// quality 0.0. Stateless; any thread.
class BackupPhotoFiles {
public:
    static constexpr std::size_t kSmallestCompressedPng = 513024;
    static constexpr double kCompressedQuality = 0.3;
    static constexpr double kThumbnailQuality = 0.0;
    static constexpr int kCellStep = 160;

    Bytes photo;
    Bytes thumbnail;
    Bytes cell;

    // Nothing for bytes that are no picture.
    static std::optional<BackupPhotoFiles> make(const Bytes& data, int picType);
    static graphics::CGSize cellSize(int pixelWidth, int pixelHeight);
    static bool isCompressed(int picType, std::size_t pngLength) {
        return picType == 1 && pngLength >= kSmallestCompressedPng;
    }
    // The lower-cased text after the last "&ext=" of a photo's address, its
    // letters and digits only; "png" when there is none.
    static std::string extensionOf(const std::string& photoURL);
};

}  // namespace velora::app
