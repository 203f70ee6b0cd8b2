/*
 * Turns a picker's result into a queued video upload. take chooses the name and both paths, writes
 * the thumbnail and hands the movie to copy; when the copy ends, its callback either queues the
 * upload or removes the thumbnail. copying_ spans the time between, and refuses a second movie
 * meanwhile.
 */
#include "Classes/filemanager/folderlist/PickedMovieUpload.h"

#include "Classes/photos/movies/MovieUploadCopy.h"
#include "Classes/photos/movies/MovieUploadFiles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool PickedMovieUpload::take(const DictRef& info, const std::string& parentID) {
    if (copying_) return false;
    // Both paths share this stem and differ just in their suffix, which is how the thumbnail can
    // be found from the movie's name. The name is taken before the media type is looked at, so
    // name() changes for a pick that is no movie as well.
    name_ = MovieUploadFiles::takeName();
    const std::string path = MovieUploadFiles::inDocuments(name_ + MovieUploadFiles::kMovieSuffix);
    const std::string thumbnailPath = MovieUploadFiles::inDocuments(name_ + MovieUploadFiles::kThumbnailSuffix);
    if (info && info->get(UIImagePickerController::kMediaTypeKey).string() == UIImagePickerController::kMediaTypeMovie) {
        const auto url = Url::parse(info->get(UIImagePickerController::kMediaURLKey).string());
        if (url) MovieUploadFiles::writeFilledThumbnail(*url, thumbnailPath, kThumbnailSize);
        if (url && url->isFileURL()) copy(url->path(), path, thumbnailPath, parentID);
    }
    return true;
}

void PickedMovieUpload::copy(const std::string& source, const std::string& path, const std::string& thumbnailPath,
                             const std::string& parentID) {
    copying_ = true;
    // The copy belongs to this object, so its callback holds a weak pointer: a strong one would
    // make the two keep each other alive.
    const std::weak_ptr<PickedMovieUpload> weak = shared_from_this();
    const std::string name = name_ + MovieUploadFiles::kMovieSuffix;
    copy_ = MovieUploadCopy::start(source, path, [weak, name, path, parentID, thumbnailPath](bool copied) {
        auto upload = weak.lock();
        if (!upload) return;
        // Cleared before the outcome is looked at, so a failed copy does not block the next take.
        upload->copying_ = false;
        if (copied) queue(path, name, parentID);
        else FileManager::defaultManager().removeItem(thumbnailPath);
    });
}

void PickedMovieUpload::queue(const std::string& path, const std::string& name, const std::string& parentID) {
    // A user without an id is passed on as an empty string.
    auto info = std::make_shared<UploadInfo>(AppContextManagement::shareAppContextManagement().userID().value_or(""),
                                             std::nullopt, parentID, Common::sharedManager().getLogoBySuffix("mov"),
                                             TransferTypeVideo);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, kDescription));
    Uploader& uploader = Uploader::sharedUploaderWithTarget(nullptr);
    uploader.addUploadInfo(info);
    uploader.upload();
}

}  // namespace velora::app
