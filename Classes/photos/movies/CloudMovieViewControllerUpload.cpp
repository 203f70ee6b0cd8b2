// The video screen's upload: a movie picked from the device's library,
// copied into Documents with a thumbnail beside it and queued for upload.
#include "Classes/photos/movies/CloudMovieViewController.h"

#include "Classes/photos/movies/MovieUploadCopy.h"
#include "Classes/photos/movies/MovieUploadFiles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"

namespace velora::app {

// The picker and its popover are built on the first call and reused afterwards, while the source
// type and the movie-only filter are applied again at each opening.
void CloudMovieViewController::helaoban() {
    if (!Videopicker_) {
        Videopicker_ = std::make_shared<UIImagePickerController>();
        Videopicker_->setDelegate(std::static_pointer_cast<CloudMovieViewController>(shared_from_this()));
        Videopicker_->setAllowsEditing(false);
        popover_ = std::make_shared<UIPopoverController>(Videopicker_);
        popover_->setDelegate(weakCloudSelf());
        popover_->setPopoverContentSize(kPopoverSize);
    }
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary)) {
        Videopicker_->setSourceType(UIImagePickerController::SourceType::PhotoLibrary);
        Videopicker_->setMediaTypes({UIImagePickerController::kMediaTypeMovie});
    } else {
        Common::showAlertView(kNoLibraryTitle, kNoLibraryText, {}, std::string(kOkTitle), std::nullopt);
    }
    presentPickerPopover();
}

void CloudMovieViewController::navigationControllerWillShowViewController(UINavigationController&,
                                                                          UIViewController& viewController, bool) {
    // Runs for each page the picker is about to show, so its own page titles are replaced with
    // this one.
    viewController.setTitle(kPickerScreenTitle);
}

void CloudMovieViewController::imagePickerControllerDidCancel(UIImagePickerController&) {}

// copy_ stays set after a copy ends, until closeIOStreams or the next pick replaces it, so a
// non-null pointer alone does not mean that a copy is running.
bool CloudMovieViewController::isCopying() const { return copy_ && copy_->running(); }

// The screen holds one pair of streams, so a pick during a copy is refused
// rather than fed by, or ending, the earlier copy.
void CloudMovieViewController::imagePickerController(UIImagePickerController& picker, const DictRef& info) {
    if (isCopying()) return;
    // The name is taken before either file is written, and both paths are built from it: a name
    // "a" gives a.mov and a.png.
    movieUploadName_ = MovieUploadFiles::takeName();
    filePath_ = MovieUploadFiles::inDocuments(movieUploadName_ + MovieUploadFiles::kMovieSuffix);
    const std::string thumbnailPath = MovieUploadFiles::inDocuments(movieUploadName_ + MovieUploadFiles::kThumbnailSuffix);
    if (info && info->get(UIImagePickerController::kMediaTypeKey).string() == UIImagePickerController::kMediaTypeMovie) {
        const auto url = Url::parse(info->get(UIImagePickerController::kMediaURLKey).string());
        // Written before the copy starts, so the thumbnail is already in place when the upload is
        // queued. It needs just a URL that parses; the copy below also needs a file URL.
        if (url) MovieUploadFiles::writeThumbnail(*url, thumbnailPath);
        if (url && url->isFileURL()) {
            // The screen owns copy_, which holds this callback. A strong pointer here would close
            // that circle and keep both alive.
            const std::weak_ptr<CloudMovieViewController> weak =
                std::static_pointer_cast<CloudMovieViewController>(shared_from_this());
            // The callback gets its own copies of the name and paths, so it depends neither on the
            // members, which the next pick overwrites, nor on the screen being alive.
            const std::string name = movieUploadName_ + MovieUploadFiles::kMovieSuffix;
            const std::string path = filePath_;
            // If the target cannot be opened, the callback runs with false before start returns,
            // thus before copy_ is assigned. The failure path must therefore not rely on copy_.
            copy_ = MovieUploadCopy::start(url->path(), path, [weak, name, path, thumbnailPath](bool copied) {
                auto screen = weak.lock();
                // The copy removes its own partial movie on failure; the thumbnail was made here
                // and has to be removed here, whether or not the screen still exists.
                if (!copied) FileManager::defaultManager().removeItem(thumbnailPath);
                if (screen && copied) screen->queueMovieUpload(name, path);
            });
        }
    }
    picker.dismissModalViewControllerAnimated(true);
}

// Reached only from a copy that reported success, so the path names a complete movie. Each movie
// becomes one UploadInfo holding one content entry.
void CloudMovieViewController::queueMovieUpload(const std::string& name, const std::string& path) {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    auto info = std::make_shared<UploadInfo>(app.userID().value_or(""), std::nullopt, app.videoCatalogID(),
                                             Common::sharedManager().getLogoBySuffix("mov"), TransferTypeVideo);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, kMovieDescription));
    Uploader& uploader = Uploader::sharedUploaderWithTarget(this);
    uploader.addUploadInfo(info);
    uploader.upload();
    // The observer for finished uploads, set up in observeNotifications, hides this indicator
    // again.
    if (UpDownloaderCommon::hasNetWork()) loadProgressHUD();
}

// A running copy is left alone: its streams close when it ends.
void CloudMovieViewController::closeIOStreams() {
    if (isCopying()) return;
    // A copy stops running only through close(), so this repeats it without effect and the reset
    // then lets the finished copy go.
    if (copy_) copy_->close();
    copy_.reset();
}

}  // namespace velora::app
