// The folder list's uploads: the add popover's picker buttons and the upload
// popover they open.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/photos/ApAlbumPickerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UINavigationController.h"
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
    presentUploadPopover(picker);
}

void CloudFileFoldManagerV::dismissPopoverWhenUpLoadFirstFinish() {
    NotificationCenter::defaultCenter().removeObserver(this, kImageFinishNotification);
    if (g_UploadPopover_) g_UploadPopover_->dismissPopoverAnimated(true);
}

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddMovie(CloudFFMAddV&) {
    // This device has no movie library to pick from.
    timedNotice("对不起,设备不支持视频库");
    removeAddView();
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
    presentUploadPopover(picker);
}

void CloudFileFoldManagerV::presentUploadPopover(const std::shared_ptr<UIViewController>& picker) {
    auto navigation = std::make_shared<UINavigationController>(picker);
    if (g_UploadPopover_) g_UploadPopover_->setDelegate({});
    g_UploadPopover_ = std::make_shared<UIPopoverController>(navigation);
    g_UploadPopover_->setDelegate(self());
    g_UploadPopover_->setPopoverContentSize(kUploadPopoverSize);
    g_UploadPopover_->presentPopoverFromRect(kUploadAnchor, *this, UIPopoverArrowDirectionUp, true);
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
