/*
 * Finds a free name for a movie in the Documents folder and writes its still picture, so that a
 * movie and its thumbnail can share one stem and differ only in suffix.
 */
#include "Classes/photos/MovieUploadFiles.h"

#include "Classes/session/Common.h"
#include "Classes/session/backup/ImageHelper.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/PngCodec.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/URLAsset.h"

namespace velora::app {

std::string MovieUploadFiles::inDocuments(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }

// Either file of the pair makes a stem count as used: if "m" has a movie and "m_1" only a
// thumbnail, the answer is "m_2". Nothing is created here, so the name stays free until a file is
// written.
std::string MovieUploadFiles::freeName() {
    const std::string stem = Common::sharedManager().getUPloadFileName();
    const FileManager& files = FileManager::defaultManager();
    const auto used = [&files](const std::string& name) {
        return files.fileExists(inDocuments(name + kMovieSuffix)) || files.fileExists(inDocuments(name + kThumbnailSuffix));
    };
    std::string name = stem;
    for (int suffix = 1; used(name); ++suffix) name = stem + "_" + std::to_string(suffix);
    return name;
}

void MovieUploadFiles::writeThumbnail(const Url& movie, const std::string& path) {
    media::AssetImageGenerator generator(std::make_shared<media::URLAsset>(movie, false));
    generator.setAppliesPreferredTrackTransform(true);
    // Ten units at ten per second ask for the frame at one second. Without a frame, or when
    // scaling or encoding yields nothing, no file is written.
    const auto frame = generator.copyCGImageAtTime(media::CMTimeMake(10, 10), nullptr, nullptr);
    if (!frame) return;
    const auto thumbnail = ImageHelper::imageFitInSize(frame, kThumbnailSize);
    const auto png = thumbnail ? graphics::PngCodec::encode(*thumbnail) : std::nullopt;
    if (png) FileManager::defaultManager().writeAtomically(path, *png);
}

}  // namespace velora::app
