/*
 * Describes the file behind one catalog entry and reads its bytes, metadata and pictures. URL,
 * name, type and size come from the catalog alone, while getBytes, metadata and the images go to
 * the file each time they are called, and so can fail or come back empty when the file is gone.
 */
#include "platform/stores/AssetRepresentation.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/ImageHeader.h"

namespace velora::platform::stores {

AssetRepresentation::AssetRepresentation(std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog, std::size_t item)
    : catalog_(std::move(catalog)), item_(item) {}

std::string AssetRepresentation::url() const {
    std::string extension = PhotoLibraryFolder::extensionOf(entry().path);
    // For an id of 7 and the extension JPG the text ends in "asset.JPG?id=7&ext=JPG".
    return "assets-library://asset/asset." + extension + "?id=" + entry().id + "&ext=" + extension;
}

std::string AssetRepresentation::filename() const {
    return std::filesystem::path(entry().path).filename().string();
}

std::string AssetRepresentation::UTI() const {
    std::string extension = PhotoLibraryFolder::extensionOf(entry().path);
    if (extension == "JPG") return "public.jpeg";
    if (extension == "PNG") return "public.png";
    if (extension == "GIF") return "com.compuserve.gif";
    if (extension == "MOV") return "com.apple.quicktime-movie";
    // Every extension not listed above falls through to this type.
    return "public.mpeg-4";
}

std::int64_t AssetRepresentation::size() const { return static_cast<std::int64_t>(entry().size); }

std::string AssetRepresentation::filePath() const { return (std::filesystem::path(catalog_->folder) / entry().path).string(); }

// Returns the number of bytes read, which is below length when the file ends first: 50 bytes asked
// for at offset 80 of a 100-byte file give 20. Zero can mean either a failure or an offset at or
// past the end; only a failure sets the error.
std::size_t AssetRepresentation::getBytes(std::uint8_t* buffer, std::int64_t offset, std::size_t length,
                                          ErrorRef* error) const {
    auto fail = [&] {
        if (error)
            *error = Error::make(AssetsLibrary::kErrorDomain, AssetsLibrary::kDataUnavailableError,
                                 "The asset's data is not available.");
        return std::size_t{0};
    };
    if (offset < 0 || !buffer) return fail();
    int fd = ::open(filePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail();
    std::size_t filled = 0;
    while (filled < length) {
        // A read may deliver less than was asked, so each round continues after the bytes already
        // filled. pread takes its own offset and needs no seek.
        ssize_t got = ::pread(fd, buffer + filled, length - filled, offset + static_cast<off_t>(filled));
        // A signal interrupted the call before it read anything; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return fail();
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return filled;
}

DictRef AssetRepresentation::metadata() const {
    ImageHeader header = ImageHeader::readFile(filePath());
    DictRef metadata = Dict::make();
    // A file whose format is not recognised gives an empty dictionary, not null.
    if (header.format == ImageHeader::Format::Unknown) return metadata;
    metadata->set(kPixelWidthKey, static_cast<long long>(header.width));
    metadata->set(kPixelHeightKey, static_cast<long long>(header.height));
    metadata->merge(*ExifMetadata::sections(header.exif));
    return metadata;
}

std::shared_ptr<LibraryImage> AssetRepresentation::image(LibraryImage::Presentation presentation) const {
    // Videos have no still picture here, so both public image methods give null for them.
    if (PhotoLibraryFolder::kindOf(entry().path) != PhotoLibraryFolder::Kind::Photo) return nullptr;
    return LibraryImage::fromFile(filePath(), presentation);
}

std::shared_ptr<LibraryImage> AssetRepresentation::fullResolutionImage() const {
    return image(LibraryImage::Presentation::Original);
}

std::shared_ptr<LibraryImage> AssetRepresentation::fullScreenImage() const {
    return image(LibraryImage::Presentation::FullScreen);
}

}  // namespace velora::platform::stores
