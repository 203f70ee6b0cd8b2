/*
 * Names and writes the pair of files behind a movie upload. takeName picks a free stem and
 * registers both paths, and the two thumbnail writers share one frame grab and one PNG writer,
 * differing in how the frame is scaled. A step that yields no picture ends quietly with no file.
 */
#include "Classes/photos/movies/MovieUploadFiles.h"

#include "Classes/session/Common.h"
#include "Classes/session/backup/ImageHelper.h"
#include "Classes/session/transfers/UploadCopies.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/URLAsset.h"

namespace velora::app {

std::string MovieUploadFiles::inDocuments(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }

std::string MovieUploadFiles::takeName() {
    const std::string stem = Common::sharedManager().getUPloadFileName();
    const FileManager& files = FileManager::defaultManager();
    // Either file alone makes a name taken, so a leftover thumbnail is never paired with another
    // movie.
    const auto used = [&files](const std::string& name) {
        return files.fileExists(inDocuments(name + kMovieSuffix)) || files.fileExists(inDocuments(name + kThumbnailSuffix));
    };
    std::string name = stem;
    // The bare stem is tried first. If a.mov and a_1.png exist, "a" and "a_1" are both taken and
    // the result is "a_2".
    for (int suffix = 1; used(name); ++suffix) name = stem + "_" + std::to_string(suffix);
    UploadCopies::shared().willMake(inDocuments(name + kMovieSuffix), inDocuments(name + kThumbnailSuffix));
    return name;
}

std::optional<Image> MovieUploadFiles::frameAtOneSecond(const Url& movie) {
    media::AssetImageGenerator generator(std::make_shared<media::URLAsset>(movie, false));
    // Applies the track's stored rotation, without which a movie recorded upright could give a
    // sideways thumbnail.
    generator.setAppliesPreferredTrackTransform(true);
    // A CMTime is value over timescale, so 10 over 10 is one second.
    return generator.copyCGImageAtTime(media::CMTimeMake(10, 10), nullptr, nullptr);
}

void MovieUploadFiles::writePng(const std::optional<Image>& picture, const std::string& path) {
    // A missing picture and a failed encoding both end as an empty result, so nothing is written.
    const auto png = picture ? graphics::PngCodec::encode(*picture) : std::nullopt;
    if (png) FileManager::defaultManager().writeAtomically(path, *png);
}

void MovieUploadFiles::writeThumbnail(const Url& movie, const std::string& path) {
    const auto frame = frameAtOneSecond(movie);
    if (frame) writePng(ImageHelper::imageFitInSize(frame, kThumbnailSize), path);
}

void MovieUploadFiles::writeFilledThumbnail(const Url& movie, const std::string& path, CGSize box) {
    const auto frame = frameAtOneSecond(movie);
    if (frame) writePng(ImageHelper::imageFillSize(frame, box), path);
}

}  // namespace velora::app
