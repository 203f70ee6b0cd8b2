// The folder list's uploads: the add popover's picker buttons, the upload
// popover they open, and the copy of a picked movie before its upload.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/movies/MovieUploadCopy.h"
#include "Classes/photos/movies/MovieUploadFiles.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kMusicStyle = 1;
constexpr int kDocumentStyle = 2;
// Nothing in the application posts it; the picture popover closes through
// its own flow or a tap outside.
constexpr const char* kImageFinishNotification = "UpDownloaderImageFinish";

}  // namespace

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddPic(CloudFFMAddV&) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, kImageFinishNotification);
    center.addObserver(this, kImageFinishNotification, nullptr,
                       [this](const Notification&) { dismissPopoverWhenUpLoadFirstFinish(); });
    auto picker = std::make_shared<ApAlbumPickerController>();
    picker->setParentFoldID(g_foldModel_ ? g_foldModel_->foldIDString() : "");
    makeUploadPopover(std::make_shared<UINavigationController>(picker));
    presentUploadPopover();
}

void CloudFileFoldManagerV::dismissPopoverWhenUpLoadFirstFinish() {
    NotificationCenter::defaultCenter().removeObserver(this, kImageFinishNotification);
    if (g_UploadPopover_) g_UploadPopover_->dismissPopoverAnimated(true);
}

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddMovie(CloudFFMAddV&) {
    if (!g_VideoPicker_) {
        g_VideoPicker_ = std::make_shared<UIImagePickerController>();
        g_VideoPicker_->setDelegate(self());
        g_VideoPicker_->setAllowsEditing(false);
        makeUploadPopover(g_VideoPicker_);
    }
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary)) {
        g_VideoPicker_->setSourceType(UIImagePickerController::SourceType::PhotoLibrary);
        g_VideoPicker_->setMediaTypes({UIImagePickerController::kMediaTypeMovie});
        makeUploadPopover(g_VideoPicker_);
    } else {
        timedNotice(kNoMovieLibrary);
    }
    presentUploadPopover();
}

void CloudFileFoldManagerV::navigationControllerWillShowViewController(UINavigationController& navigation,
                                                                       UIViewController& screen, bool) {
    if (&navigation == g_VideoPicker_.get()) screen.setTitle(kMoviePickerTitle);
}

void CloudFileFoldManagerV::imagePickerControllerDidCancel(UIImagePickerController&) {
    if (g_UploadPopover_) g_UploadPopover_->dismissPopoverAnimated(true);
}

void CloudFileFoldManagerV::imagePickerController(UIImagePickerController&, const DictRef& info) {
    if (g_MovieIsConverting_) return timedNotice(kMovieStillCopying);
    movieUploadName_ = MovieUploadFiles::freeName();
    g_upLoadMovieFilePathSting_ = MovieUploadFiles::inDocuments(movieUploadName_ + MovieUploadFiles::kMovieSuffix);
    const std::string thumbnailPath = MovieUploadFiles::inDocuments(movieUploadName_ + MovieUploadFiles::kThumbnailSuffix);
    if (info && info->get(UIImagePickerController::kMediaTypeKey).string() == UIImagePickerController::kMediaTypeMovie) {
        const auto url = Url::parse(info->get(UIImagePickerController::kMediaURLKey).string());
        if (url) MovieUploadFiles::writeFilledThumbnail(*url, thumbnailPath, kMovieThumbnailSize);
        if (url && url->isFileURL()) copyMovie(url->path(), thumbnailPath);
    }
    if (g_UploadPopover_) g_UploadPopover_->dismissPopoverAnimated(true);
}

// A failed copy leaves neither the movie nor its thumbnail, queues nothing,
// and lets the next movie through.
void CloudFileFoldManagerV::copyMovie(const std::string& source, const std::string& thumbnailPath) {
    g_MovieIsConverting_ = true;
    const std::weak_ptr<CloudFileFoldManagerV> weak = self();
    const std::string name = movieUploadName_ + MovieUploadFiles::kMovieSuffix;
    const std::string path = g_upLoadMovieFilePathSting_;
    const std::string parentID = g_foldModel_ ? g_foldModel_->foldIDString() : "";
    movieCopy_ = MovieUploadCopy::start(source, path, [weak, name, path, parentID, thumbnailPath](bool copied) {
        auto view = weak.lock();
        if (!view) return;
        view->g_MovieIsConverting_ = false;
        if (copied) view->queueMovieUpload(path, name, parentID);
        else FileManager::defaultManager().removeItem(thumbnailPath);
    });
}

// The uploaded file keeps the copy's name, so its row finds the thumbnail.
void CloudFileFoldManagerV::queueMovieUpload(const std::string& path, const std::string& name,
                                             const std::string& parentID) {
    auto info = std::make_shared<UploadInfo>(AppContextManagement::shareAppContextManagement().userID().value_or(""),
                                             std::nullopt, parentID, Common::sharedManager().getLogoBySuffix("mov"),
                                             TransferTypeVideo);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, kMovieDescription));
    Uploader& uploader = Uploader::sharedUploaderWithTarget(nullptr);
    uploader.addUploadInfo(info);
    uploader.upload();
}

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddMusic(CloudFFMAddV&) { openMusicDocPicker(kMusicStyle); }

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddDoc(CloudFFMAddV&) { openMusicDocPicker(kDocumentStyle); }

void CloudFileFoldManagerV::openMusicDocPicker(int style) {
    auto picker = CloudUploadMusicDocVC::create();
    picker->setDelegate(self());
    picker->setFoldId(g_foldModel_ ? g_foldModel_->foldIDString() : "");
    picker->setViewStyle(style);
    picker->initUI();
    picker->view()->setFrame({{0, 0}, kUploadPopoverSize});
    makeUploadPopover(std::make_shared<UINavigationController>(picker));
    presentUploadPopover();
}

void CloudFileFoldManagerV::makeUploadPopover(const std::shared_ptr<UIViewController>& content) {
    if (g_UploadPopover_) g_UploadPopover_->setDelegate({});
    g_UploadPopover_ = std::make_shared<UIPopoverController>(content);
    g_UploadPopover_->setDelegate(self());
    g_UploadPopover_->setPopoverContentSize(kUploadPopoverSize);
}

void CloudFileFoldManagerV::presentUploadPopover() {
    if (g_UploadPopover_) g_UploadPopover_->presentPopoverFromRect(kUploadAnchor, *this, UIPopoverArrowDirectionUp, true);
    removeAddView();
}

void CloudFileFoldManagerV::closeUploadPopover() {
    if (!g_UploadPopover_) return;
    g_UploadPopover_->setDelegate({});
    g_UploadPopover_->dismissPopoverAnimated(true);
    g_UploadPopover_.reset();
}

void CloudFileFoldManagerV::CloudUploadMusicDocVCClickBack(CloudUploadMusicDocVC&) { closeUploadPopover(); }

void CloudFileFoldManagerV::CloudUploadMusicDocVCClickUpload(CloudUploadMusicDocVC&) { closeUploadPopover(); }

void CloudFileFoldManagerV::popoverControllerDidDismissPopover(UIPopoverController&) { g_UploadPopover_.reset(); }

}  // namespace velora::app
