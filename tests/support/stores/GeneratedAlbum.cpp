/*
 * Fills temporary folders with dated JPEG copies of one photo, either a small sample or a
 * generated camera-sized one. A folder is built on the first request for its count and shared by
 * later ones, so tests must not change what is in it.
 */
#include "support/stores/GeneratedAlbum.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/stores/DeviceStorePaths.h"
#include "support/stores/SamplePhotos.h"

namespace velora::testsupport {
namespace {

constexpr double kCameraQuality = 0.85;

using Folders = std::map<int, std::unique_ptr<TempDirectory>>;

// `photos` copies of the photo that `makePhoto` makes, dated a second
// apart, in a folder made once per count.
const TempDirectory& albumFolder(Folders& folders, int photos, const std::function<Bytes()>& makePhoto) {
    // The lookup inserts a null entry for a new count, which the next test takes as not yet built.
    auto& folder = folders[photos];
    if (!folder) {
        folder = std::make_unique<TempDirectory>();
        const Bytes photo = makePhoto();
        // Set before the pictures folder is asked for, so that the photos land in this folder. It
        // is a program-wide setting and is not put back; a call that finds the folder built leaves
        // it alone.
        platform::Paths::setDataDirectory(folder->path().string());
        const std::string pictures = platform::stores::DeviceStorePaths::picturesDirectory();
        for (int i = 0; i < photos; ++i) {
            char taken[32];
            // Turns the index into a time of day and carries whole days into the date: photo 3661
            // is taken on the 1st at 01:01:01, photo 86400 on the 2nd at 00:00:00. The day wraps
            // after 28, so dates repeat from photo 2419200.
            std::snprintf(taken, sizeof taken, "2013:01:%02d %02d:%02d:%02d", 1 + i / 86400 % 28, i / 3600 % 24,
                          i / 60 % 60, i % 60);
            FileManager::defaultManager().writeAtomically(
                pictures + "/IMG_" + std::to_string(i) + ".JPG",
                *platform::stores::JpegExifWriter::withExif(photo, platform::stores::ExifMetadata::blockWithDate(taken)));
        }
    }
    return *folder;
}

// Red grows across, green grows down and blue repeats along the diagonal every 256 steps. Scaling
// by 255 before the division keeps red and green within a byte.
Bytes cameraPhoto() {
    auto bitmap = platform::graphics::Bitmap::create(kCameraWidth, kCameraHeight);
    for (int y = 0; y < kCameraHeight; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < kCameraWidth; ++x) {
            row[x] = platform::graphics::premultipliedPixel(static_cast<std::uint8_t>(x * 255 / kCameraWidth),
                                                            static_cast<std::uint8_t>(y * 255 / kCameraHeight),
                                                            static_cast<std::uint8_t>((x + y) % 256), 255);
        }
    }
    bitmap->markDirty();
    return *platform::graphics::JpegCodec::encode(platform::graphics::Image(std::move(bitmap)), kCameraQuality);
}

}  // namespace

const TempDirectory& generatedAlbumFolder(int photos) {
    // Each kind of album has its own map, so equal counts of sample and camera photos do not share
    // a folder. The map lasts as long as the program, which keeps the returned reference valid.
    static Folders folders;
    return albumFolder(folders, photos, [] { return kSampleJpeg; });
}

const TempDirectory& generatedCameraAlbumFolder(int photos) {
    static Folders folders;
    // Passed as a function, so the costly drawing and encoding run only when a folder has to be
    // built.
    return albumFolder(folders, photos, cameraPhoto);
}

}  // namespace velora::testsupport
