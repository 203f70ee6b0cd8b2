// The folder list's uploads: the add popover's picker buttons and the upload
// popover they open.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// One picker class serves both music and documents, and the number handed to setViewStyle is what
// tells the two apart.
constexpr int kMusicStyle = 1;
constexpr int kDocumentStyle = 2;
// Nothing in the application posts it; the picture popover closes through
// its own flow or a tap outside.
constexpr const char* kImageFinishNotification = "UpDownloaderImageFinish";

}  // namespace

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddPic(CloudFFMAddV&) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Dropping any earlier registration first leaves one observer however often the button is
    // tapped, so one post cannot run the dismissal twice.
    center.removeObserver(this, kImageFinishNotification);
    center.addObserver(this, kImageFinishNotification, nullptr,
                       [this](const Notification&) { dismissPopoverWhenUpLoadFirstFinish(); });
    auto picker = std::make_shared<ApAlbumPickerController>();
    picker->setParentFoldID(rows_.folderID());
    uploadPopover_.hold(std::make_shared<UINavigationController>(picker), self());
    presentUploadPopover();
}

// Works once per opened picture picker: it takes its own observer away before dismissing, and the
// next tap on the picture button registers it again.
void CloudFileFoldManagerV::dismissPopoverWhenUpLoadFirstFinish() {
    NotificationCenter::defaultCenter().removeObserver(this, kImageFinishNotification);
    uploadPopover_.dismiss();
}

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddMovie(CloudFFMAddV&) {
    // The movie picker is built on the first tap and reused afterwards, while the other buttons
    // build a new controller for each tap.
    if (!g_VideoPicker_) {
        g_VideoPicker_ = std::make_shared<UIImagePickerController>();
        g_VideoPicker_->setDelegate(self());
        g_VideoPicker_->setAllowsEditing(false);
        uploadPopover_.hold(g_VideoPicker_, self());
    }
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerController::SourceType::PhotoLibrary)) {
        g_VideoPicker_->setSourceType(UIImagePickerController::SourceType::PhotoLibrary);
        g_VideoPicker_->setMediaTypes({UIImagePickerController::kMediaTypeMovie});
        // All pickers share uploadPopover_, so a reused movie picker has to be put back in case
        // another button has filled the popover since.
        uploadPopover_.hold(g_VideoPicker_, self());
    } else {
        timedNotice(kNoMovieLibrary);
    }
    presentUploadPopover();
}

void CloudFileFoldManagerV::navigationControllerWillShowViewController(UINavigationController& navigation,
                                                                       UIViewController& screen, bool) {
    // Compared by address, so only the movie picker gets this title. Before that picker exists the
    // pointer is null and nothing matches.
    if (&navigation == g_VideoPicker_.get()) screen.setTitle(kMoviePickerTitle);
}

void CloudFileFoldManagerV::imagePickerControllerDidCancel(UIImagePickerController&) { uploadPopover_.dismiss(); }

void CloudFileFoldManagerV::imagePickerController(UIImagePickerController&, const DictRef& info) {
    // The target folder is read when the movie is chosen, whereas the picture, music and document
    // pickers are given theirs when they open. If take refuses, the popover stays up and the user
    // can choose again.
    if (!movieUpload_->take(info, rows_.folderID())) {
        // Over the window, so that the picker's popover, which stays, does not hide it.
        return FileManagerNotice::timed(kMovieStillCopying, window());
    }
    uploadPopover_.dismiss();
}

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddMusic(CloudFFMAddV&) { openMusicDocPicker(kMusicStyle); }

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickAddDoc(CloudFFMAddV&) { openMusicDocPicker(kDocumentStyle); }

// Delegate, folder and style are set before initUI, so the interface is built on a picker that is
// already configured.
void CloudFileFoldManagerV::openMusicDocPicker(int style) {
    auto picker = CloudUploadMusicDocVC::create();
    picker->setDelegate(self());
    picker->setFoldId(rows_.folderID());
    picker->setViewStyle(style);
    picker->initUI();
    picker->view()->setFrame({{0, 0}, UploadPickerPopover::kSize});
    uploadPopover_.hold(std::make_shared<UINavigationController>(picker), self());
    presentUploadPopover();
}

// Shared last step of the picker buttons. uploadPopover_ must already hold its controller, and the
// add view goes away only after the popover has been presented from this view.
void CloudFileFoldManagerV::presentUploadPopover() {
    uploadPopover_.presentFrom(*this);
    removeAddView();
}

void CloudFileFoldManagerV::CloudUploadMusicDocVCClickBack(CloudUploadMusicDocVC&) { uploadPopover_.close(); }

void CloudFileFoldManagerV::CloudUploadMusicDocVCClickUpload(CloudUploadMusicDocVC&) { uploadPopover_.close(); }

void CloudFileFoldManagerV::popoverControllerDidDismissPopover(UIPopoverController&) { uploadPopover_.forget(); }

}  // namespace velora::app
