// The folder list's uploads: the add popover's picker buttons and the upload
// popover they open.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "platform/foundation/NotificationCenter.h"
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
    picker->setParentFoldID(rows_.folder() ? rows_.folder()->foldIDString() : "");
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
    if (!movieUpload_->take(info, rows_.folder() ? rows_.folder()->foldIDString() : "")) {
        return timedNotice(kMovieStillCopying);
    }
    if (g_UploadPopover_) g_UploadPopover_->dismissPopoverAnimated(true);
}

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddMusic(CloudFFMAddV&) { openMusicDocPicker(kMusicStyle); }

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddDoc(CloudFFMAddV&) { openMusicDocPicker(kDocumentStyle); }

void CloudFileFoldManagerV::openMusicDocPicker(int style) {
    auto picker = CloudUploadMusicDocVC::create();
    picker->setDelegate(self());
    picker->setFoldId(rows_.folder() ? rows_.folder()->foldIDString() : "");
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
