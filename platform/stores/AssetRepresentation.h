#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/stores/LibraryImage.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The stored file of one asset of the photo library: its address, name,
// type, size, bytes, metadata and pictures. Reads the file at each call, so
// a file removed meanwhile answers errors and nothing. Usable on any thread.
class AssetRepresentation {
public:
    static constexpr const char* kPixelWidthKey = "PixelWidth";
    static constexpr const char* kPixelHeightKey = "PixelHeight";

    AssetRepresentation(std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog, std::size_t item);

    // "assets-library://asset/asset.JPG?id=<stable id>&ext=JPG".
    std::string url() const;
    std::string filename() const;
    // The type identifier: "public.jpeg", "public.png", "com.compuserve.gif",
    // "com.apple.quicktime-movie" or "public.mpeg-4".
    std::string UTI() const;
    std::int64_t size() const;
    std::uint32_t pixelWidth() const { return entry().width; }
    std::uint32_t pixelHeight() const { return entry().height; }

    // Copies up to `length` bytes from `offset`; answers how many. 0, with an
    // error, when the file cannot be read.
    std::size_t getBytes(std::uint8_t* buffer, std::int64_t offset, std::size_t length,
                         ErrorRef* error = nullptr) const;
    // "PixelWidth", "PixelHeight" and the EXIF sections ("{TIFF}", "{Exif}",
    // "{GPS}") that the file has.
    DictRef metadata() const;
    // Null for a video or a file that cannot be read.
    std::shared_ptr<LibraryImage> fullResolutionImage() const;
    std::shared_ptr<LibraryImage> fullScreenImage() const;
    // Where the library keeps the file.
    std::string filePath() const;

private:
    std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog_;
    std::size_t item_;

    const PhotoIndexFile::Entry& entry() const { return catalog_->items[item_]; }
    std::shared_ptr<LibraryImage> image(LibraryImage::Presentation presentation) const;
};

}  // namespace velora::platform::stores
