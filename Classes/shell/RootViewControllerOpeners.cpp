// What each row of the master list opens, and the opening of a finished
// transfer chosen on the transfer screen.
#include "Classes/shell/RootViewController.h"

#include "Classes/contacts/ContactsViewController.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/DocViewController.h"
#include "Classes/media/EBookViewController.h"
#include "Classes/media/MyMusicListView.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/movies/CloudMovieViewController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/photos/picker/TakePhotoUploadViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferFinishedTask.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/shell/BigImageViewController.h"
#include "Classes/shell/BlankViewController.h"
#include "Classes/shell/CloudAppViewController.h"
#include "Classes/shell/MasterListUploads.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"

namespace velora::app {

namespace {

constexpr int kCollageType = 1;
// One-point rectangles for the popover arrow to point at. The first two are in the coordinates of
// this controller's view, kTransfersAnchor in those of the navigation controller's view, so an
// anchor only fits the host it is used with.
constexpr CGRect kUploadChoiceAnchor{{207, 438}, {1, 1}};
constexpr CGRect kCollageAnchor{{207, 488}, {1, 1}};
constexpr CGRect kTransfersAnchor{{207, 578}, {1, 1}};
constexpr CGRect kAlbumHintFrame{{0, 80}, {816, 623}};
constexpr const char* kAlbumHintImage = "movieImg";

// Compared with record.type() in beginUpDownloader, so these numbers have to agree with the types
// stored in finished transfers.
enum FinishedType { kPhoto = 0, kVideo = 1, kMusic = 2, kDocument = 3 };

}  // namespace

// Differs from clickGotoCloudManager only by the takeTouches(false) made first; calling that one
// directly leaves the window setting as it is.
void RootViewController::openCloudManager() {
    FirstWindow::takeTouches(false);
    clickGotoCloudManager();
}

void RootViewController::clickGotoCloudManager() {
    auto level = CloudManagerRootVC::create(true, false, "");
    // pushViewController is called without an argument, so the controller has to be in
    // detailViewController_ beforehand. The copy made here also keeps the screen alive after level
    // is moved from below.
    detailViewController_ = level;
    pushViewController();
    fileManager_.open(std::move(level));
}

// The row is only used on failure, to take the selection off it again.
void RootViewController::getCurPosition(int row) { probeAlbum(row); }

// With no row given, a failure changes the flag and leaves the table's selection alone.
void RootViewController::starSelfLocation() { probeAlbum(std::nullopt); }

// The result may come after the delayed step, which then uses the value
// before.
void RootViewController::probeAlbum(std::optional<int> row) {
    // Both the posted step and the library's answer may run after this controller has gone, so
    // they hold it weakly and lock it on arrival.
    std::weak_ptr<RootViewController> weak = self();
    RunLoop::main().post([weak, row] {
        AssetsLibrary().enumerateGroupsWithTypes(
            AssetsGroup::kTypeAll,
            [weak](const AssetsGroupRef&, bool&) {
                // Neither the group nor the stop flag is looked at: being called at all is taken
                // as proof that the albums can be read, and further calls just set the same value
                // again.
                if (auto masterList = weak.lock()) masterList->isLocation_ = true;
            },
            [weak, row](const ErrorRef&) {
                auto masterList = weak.lock();
                if (!masterList) return;
                masterList->isLocation_ = false;
                if (row && masterList->tableView_) {
                    masterList->tableView_->deselectRowAtIndexPath(NSIndexPath::indexPathForRow(*row, 0), true);
                }
            });
    });
}

// The probe is started first and the push follows after kAlbumProbeSeconds, whether or not an
// answer has come. Row 1 is this entry's index in section 0, which must follow the list if its
// order changes.
void RootViewController::openPhotos() {
    getCurPosition(1);
    after(kAlbumProbeSeconds, &RootViewController::pushToCloudView);
}

void RootViewController::openVideos() {
    getCurPosition(2);
    after(kAlbumProbeSeconds, &RootViewController::pushToCloudVedio);
}

// Pushed even when the albums can't be read; the flag is handed on before the push and the screen
// has to deal with it.
void RootViewController::pushToCloudView() {
    auto photos = std::make_shared<CloudViewController>(std::string("CloudViewController"));
    photos->setLocation(isLocation_);
    detailViewController_ = photos;
    pushViewController();
}

void RootViewController::pushToCloudVedio() {
    auto videos = std::make_shared<CloudMovieViewController>(std::string("CloudMovieViewController"));
    videos->setLocation(isLocation_);
    detailViewController_ = videos;
    pushViewController();
}

// Only prepares the detail controller and doesn't push it, unlike the photo and video rows.
// musicViewList_ keeps the same object under its own type.
void RootViewController::openMusic() {
    musicViewList_ = std::make_shared<MyMusicListView>();
    detailViewController_ = musicViewList_;
}

void RootViewController::openDocuments() {
    docView_ = std::make_shared<DocViewController>();
    detailViewController_ = docView_;
}

void RootViewController::openEBooks() {
    eBookView_ = std::make_shared<EBookViewController>();
    detailViewController_ = eBookView_;
}

void RootViewController::openContacts() { detailViewController_ = std::make_shared<ContactsViewController>(); }

void RootViewController::openCloudApps() {
    detailViewController_ = std::make_shared<CloudAppViewController>("CloudAppViewController");
}

void RootViewController::presentFromColumn(UIPopoverController& popover, CGRect anchor, const UIView& host) {
    // UIKit raises an exception when a popover is presented from a view without a window. In that
    // case nothing is shown, though the caller's member still holds the popover.
    if (!view()->window()) return;
    popover.presentPopoverFromRect(anchor, host, UIPopoverArrowDirectionLeft, true);
}

// Its four choices come back as notifications to the upload flows.
void RootViewController::openUploadChoice() {
    // Held in a member because presenting doesn't keep a UIPopoverController alive, and UIKit
    // raises an exception if one is released while visible.
    takePhotoUploadPopover_ = std::make_shared<UIPopoverController>(std::make_shared<TakePhotoUploadViewController>());
    takePhotoUploadPopover_->setPopoverContentSize(kUploadChoiceSize);
    backToRootView();
    presentFromColumn(*takePhotoUploadPopover_, kUploadChoiceAnchor, *view());
}

void RootViewController::openCollage() {
    getCurPosition(9);
    after(kAlbumProbeSeconds, &RootViewController::pushToSelectView);
}

// Runs after the probe's delay and branches on its flag. With albums readable, the picker opens in
// a popover and the detail side stays as it was; otherwise a blank screen with a hint picture
// becomes the detail.
void RootViewController::pushToSelectView() {
    if (isLocation_) {
        auto picker = std::make_shared<ApAlbumPickerController>(std::string("ApAlbumPickerController"));
        picker->setFromWhereType(kCollageType);
        puzzlePopover_ = std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(picker));
        puzzlePopover_->setPopoverContentSize(kPopoverSize);
        presentFromColumn(*puzzlePopover_, kCollageAnchor, *view());
        return;
    }
    auto blank = std::make_shared<BlankViewController>(BlankViewController::kNibName);
    auto hint = std::make_shared<UIImageView>(kAlbumHintFrame);
    hint->setImage(UIImage::imageNamed(kAlbumHintImage));
    // Asking for view() loads the blank screen's view now, ahead of the push, so that the hint has
    // something to be added to.
    blank->view()->addSubview(hint);
    detailViewController_ = blank;
    pushViewController();
}

void RootViewController::openTransfers() {
    // With this flag set, only the notification goes out and this call opens no popover itself.
    if (app().rootPopNotification()) {
        NotificationCenter::defaultCenter().post(kRootViewPopViewNotification);
        return;
    }
    rootPushToProgressView();
}

void RootViewController::rootPushToProgressView() {
    auto transfers = std::make_shared<UINavigationController>(UpDownloaderViewController::create());
    // The old popover has to be closed before the assignment below drops it, since releasing a
    // visible one is an error in UIKit. Without animation it is gone at once.
    if (POPupDownloadPopover_) POPupDownloadPopover_->dismissPopoverAnimated(false);
    POPupDownloadPopover_ = std::make_shared<UIPopoverController>(transfers);
    POPupDownloadPopover_->setPopoverContentSize(kPopoverSize);
    // With no navigation controller there is no host, so the popover is made and kept but not
    // presented.
    if (const auto navigation = navigationController()) {
        presentFromColumn(*POPupDownloadPopover_, kTransfersAnchor, *navigation->view());
    }
}

void RootViewController::setting() {
    auto sheet = std::make_shared<UINavigationController>(std::make_shared<SettingViewController>("SettingViewController"));
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    sheet->setModalTransitionStyle(UIModalTransitionStyle::CoverVertical);
    presentViewController(sheet, true);
}

void RootViewController::beginPuzzle(const std::vector<UIImageRef>& pictures) {
    auto collage = std::make_shared<PuzzleViewController>();
    // The pictures go in before replaceDetail, so the collage already has them when it is put in
    // place.
    collage->getAllImage(pictures);
    replaceDetail(collage);
}

// Closes the popovers first, even if the file then proves missing, so that neither the opened
// screen nor the alert has to compete with them. uploads_ and each popover may be null.
void RootViewController::beginUpDownloader(const TransferFinishedTask& record) {
    for (const auto& popover : {uploads_ ? uploads_->albumPopover() : nullptr, uploads_ ? uploads_->popover() : nullptr,
                                POPupDownloadPopover_}) {
        if (popover) popover->dismissPopoverAnimated(true);
    }
    const std::string path = record.saveFilePath();
    // The record can outlive its file, so the disk is checked at the moment of opening.
    if (path.empty() || !FileManager::defaultManager().fileExists(path)) return canNotOpenFile();
    const auto splitView = split();
    switch (record.type()) {
    case kPhoto:
        // Photos and videos are presented modally on the split view; without one, nothing opens
        // and no alert is shown.
        if (splitView) {
            auto picture = std::make_shared<BigImageViewController>();
            picture->getImageName(path);
            splitView->presentModalViewController(std::make_shared<UINavigationController>(picture), true);
        }
        break;
    case kVideo:
        if (splitView) {
            splitView->presentModalViewController(
                std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(path)), true);
        }
        break;
    case kMusic:
        app().setSaveMusicName("");
        app().setPlayMusicNmae("");
        // pushToMusiclView is given only the path, so the file name goes into the application
        // context, before the player is created.
        app().setMusicName(record.saveFileName());
        pushToMusiclView(path);
        break;
    case kDocument:
        pushToDocDetailView(record);
        break;
    // For an unknown type the popovers have been closed, but nothing opens.
    default:
        break;
    }
}

void RootViewController::pushToMusiclView(const std::string& path) { replaceDetail(MyMusicListView::initPlayUrl(path)); }

// Expects a record whose path has been checked, as beginUpDownloader does; the path isn't tested
// again here.
void RootViewController::pushToDocDetailView(const TransferFinishedTask& record) {
    auto document = std::make_shared<DocDetailViewController>();
    document->setTitle(record.saveFileName());
    document->setDocURL(record.saveFilePath());
    document->setIsLocalFile(true);
    document->setButtonType(1);
    replaceDetail(document);
}

void RootViewController::canNotOpenFile() {
    // The empty delegate means that nobody is told of the button press.
    std::make_shared<UIAlertView>("提示", kCannotOpenFile, std::weak_ptr<UIAlertViewDelegate>{},
                                  std::optional<std::string>("确定"), std::vector<std::string>{})
        ->show();
}

}  // namespace velora::app
