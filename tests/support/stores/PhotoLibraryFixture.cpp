/*
 * Gives a test a photo library made of files on disk. The constructor makes a temporary folder the
 * process-wide data folder, and the static makers write pictures and movies below the pictures
 * folder, creating album folders as they go. The shared thumbnail cache is emptied at both ends,
 * because it outlives the fixture.
 */
#include "support/stores/PhotoLibraryFixture.h"

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/JpegExifWriter.h"
#include "platform/stores/ThumbnailCache.h"

namespace velora::testsupport {

using namespace velora::platform;
using namespace velora::platform::stores;

PhotoLibraryFixture::PhotoLibraryFixture() {
    Paths::setDataDirectory(folder_.path().string());
    ThumbnailCache::shared().removeAll();
}

// The body runs before folder_ is destroyed, so the cache is emptied and the data folder switched
// while the temporary folder's object still exists.
PhotoLibraryFixture::~PhotoLibraryFixture() {
    ThumbnailCache::shared().removeAll();
    Paths::setDataDirectory("");
}

std::string PhotoLibraryFixture::pathOf(std::string_view album, std::string_view name) {
    // An empty album adds no level: "pictures" / "" / "a.jpg" is "pictures/a.jpg".
    return (std::filesystem::path(DeviceStorePaths::picturesDirectory()) / album / name).string();
}

std::string PhotoLibraryFixture::addPhoto(std::string_view album, std::string_view name, Rgba colour,
                                          std::string_view taken, int width, int height) {
    const Image picture = TestPictures::make(width, height, [colour](int, int) { return colour; });
    const auto jpeg = graphics::JpegCodec::encode(picture, 0.9);
    const auto dated = JpegExifWriter::withExif(*jpeg, ExifMetadata::blockWithDate(taken));
    const std::string path = pathOf(album, name);
    // Does nothing for a folder that exists, so many photos can share an album.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FileManager::defaultManager().writeAtomically(path, *dated);
    return path;
}

std::string PhotoLibraryFixture::addMovie(std::string_view album, std::string_view name) {
    const std::string path = pathOf(album, name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FileManager::defaultManager().writeAtomically(path, std::string_view("ftyp qt  movie bytes"));
    return path;
}

}  // namespace velora::testsupport
