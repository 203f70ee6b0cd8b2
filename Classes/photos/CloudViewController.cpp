/*
 * Runs the cloud photo grid, from fetching the list to downloading and deleting the chosen photos.
 * Opening takes the app-wide kept list or sends getPicRequest, whose reply reaches
 * setContentValue; that renews the kept list and, through showList, the grid and downloadArr_
 * together. Finished uploads and backups, a delete that succeeded and a pull on the grid lead back
 * to getPicRequest, so the grid is not patched in place. isScrolling_ marks a pull refresh, so
 * that the reply knows to end it. Losing the network puts a warning bar over the grid, which stays
 * until stopLoading runs with the network back.
 */
#include "Classes/photos/CloudViewController.h"

#include <cstdlib>

#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/browser/LocalPhotoFolders.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/uikit/FirstWindow.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

constexpr const char* kRootViewPopViewNotification = "RootViewPopViewNotification";

// Any value other than "0" counts as online.
bool photoOwnerOnline() { return AppContextManagement::shareAppContextManagement().online() != "0"; }

}  // namespace

CloudViewController::CloudViewController(std::optional<std::string> nibName)
    : CloudThumbsViewController(std::move(nibName)) {}

// The observers below capture this as a raw pointer, so they must be gone before the screen is.
// infoView_ is null when the view never loaded.
CloudViewController::~CloudViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (infoView_) infoView_->removeFromSuperview();
}

void CloudViewController::viewDidLoad() {
    PbThumbsViewController::viewDidLoad();
    classType_ = kOpensPager;
    // Has to come before takeKeptList, which may send through contentReqst_ and touch the overlay.
    buildCloudScreen(kTitle);
    NotificationCenter::defaultCenter().addObserver(this, UpDownloaderCommon::kReachabilityChangedNotification, nullptr,
                                                    [this](const Notification&) { reachabilityChanged(); });
    // Shown before the list is looked up: a kept list takes it down at once, otherwise it waits
    // for the reply.
    loadProgressHUD();
    // The bar must exist before the list is asked for: without an online session getPicRequest
    // ends in stopLoading, which can reach infoView_.
    buildInfoView();
    takeKeptList();
    observeNotifications();
}

// Builds the bar without adding it to a view; showCashInfomation puts it into the grid and takes
// it out.
void CloudViewController::buildInfoView() {
    infoView_ = std::make_shared<UIImageView>(CGRect{{0, 0}, {704, kBarHeight}});
    infoView_->setImage(UIImage::imageNamed("PIC_CASHIMAGE_WARNNING"));
    infoView_->setBackgroundColor(UIColorExtend::getColor("FFF8BD"));
    infoLabel_ = std::make_shared<UILabel>(CGRect{{30, 1.2}, {280, 27}});
    infoLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    infoLabel_->setTextColor(UIColorExtend::getColor("DB743C"));
    infoLabel_->setBackgroundColor(UIColor::clearColor());
    infoLabel_->setText(kOfflineBarText);
    infoView_->addSubview(infoLabel_);
}

// The list kept from an opening less than half an hour ago shows at once;
// the time counts seconds within the year, so a new year keeps it too.
void CloudViewController::takeKeptList() {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    const std::int64_t now = Common::getCurrentTimeBySecond();
    if (now - app.timeFirstShow() > kKeptListSeconds) app.setCachPicArray(nullptr);
    // Renewed at each opening, so the limit measures the gap between two openings and not the age
    // of the list.
    app.setTimeFirstShow(static_cast<int>(now));
    // From here the kept list is never null, though it may be empty.
    if (!app.cachPicArray()) app.setCachPicArray(Array::make());
    const ArrayRef kept = app.cachPicArray();
    // An empty kept list counts as none and is fetched again; the overlay then stays up until the
    // reply.
    if (kept->size() == 0) return getPicRequest();
    images_ = CiWebImageDataSource::initWithArr(kept, CiWebImageDataSource::kPhotoType, imageManager_);
    setDataSource(images_);
    // A copy, so that changing downloadArr_ can't alter the app-wide list.
    downloadArr_ = std::make_shared<Array>(*kept);
    setProgressHUDHide();
    FirstWindow::takeTouches(true);
}

void CloudViewController::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The end of the whole download gives the select button back, while the end of a single file
    // below hides just the overlay and leaves the button as it was.
    center.addObserver(this, Downloader::kDownloadTaskFinishedNotification, nullptr,
                       [this](const Notification&) { setProgressHUDHide(); });
    center.addObserver(this, Downloader::kDownloadSingleFinishedNotification, nullptr,
                       [this](const Notification&) { hideHUDKeepingEditOff(); });
    center.addObserver(this, kRootViewPopViewNotification, nullptr,
                       [this](const Notification&) { pushToProgressView(); });
    center.addObserver(this, kImageFinishNotification, nullptr, [this](const Notification&) {
        hideHUDKeepingEditOff();
        dismissPopovers(false);
    });
    center.addObserver(this, kBackupFinishedNotification, nullptr, [this](const Notification&) { getPicRequest(); });
    // Limited to photo uploads; one of another transfer type doesn't fetch this list again.
    reloadWhenUploaded(TransferTypePhoto, [this] { getPicRequest(); });
}

void CloudViewController::viewWillAppear(bool animated) {
    PbThumbsViewController::viewWillAppear(animated);
    enterBigPhoto_ = 0;
    Common& common = Common::sharedManager();
    // The flag is app-wide and asks for one new fetch; it is cleared below so that the next
    // appearance doesn't fetch again.
    if (!common.bigPhotoDel()) return;
    loadProgressHUD();
    getPicRequest();
    common.setBigPhotoDel(false);
}

void CloudViewController::viewDidAppear(bool animated) {
    PbThumbsViewController::viewDidAppear(animated);
    UIApplication::sharedApplication().setStatusBarHidden(false);
    // Paired with viewWillDisappear, which clears the flag.
    AppContextManagement::shareAppContextManagement().setRootPopNotification(true);
}

void CloudViewController::viewWillDisappear(bool animated) {
    PbThumbsViewController::viewWillDisappear(animated);
    AppContextManagement::shareAppContextManagement().setRootPopNotification(false);
}

void CloudViewController::viewDidDisappear(bool animated) {
    PbThumbsViewController::viewDidDisappear(animated);
    dismissPopovers(true);
}

// The argument governs the transfer popover alone; the picker's closes with animation either way.
// Both pointers are kept, so the transfer manager can be shown again.
void CloudViewController::dismissPopovers(bool animatedTransfer) {
    if (upDownloadPopover_) upDownloadPopover_->dismissPopoverAnimated(animatedTransfer);
    if (popover_) popover_->dismissPopoverAnimated(true);
}

void CloudViewController::helaoban() {
    auto navigation = std::make_shared<UINavigationController>(std::make_shared<ApAlbumPickerController>());
    // Each tap makes a new picker. The member has to hold it, since a popover controller must
    // outlive its time on screen.
    popover_ = std::make_shared<UIPopoverController>(navigation);
    popover_->setDelegate(weakCloudSelf());
    popover_->setPopoverContentSize(kPopoverSize);
    setTitle(kPickerTitle);
    presentPickerPopover();
}

// --- The list

void CloudViewController::getPicRequest() {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    // Tested before touches are blocked: with nothing sent, no reply would come to give them back.
    if (!UpDownloaderCommon::hasNetWork() || !photoOwnerOnline()) return showNoNetwork();
    noNetView_->setHidden(true);
    // Given back by acceptListReply when a reply comes, or by contentRequestEndedWithoutValue when
    // none does.
    FirstWindow::takeTouches(false);
    const auto number = Config::getInstance().strMobileNumber();
    // The photo catalog, where this screen's uploads, the collages and the
    // backup go: the sync catalog would never show them.
    const auto catalog = app.photoCatalogID();
    contentReqst_->getCloudImage(Dict::make({{"MSISDN", number ? Value(*number) : Value()},
                                             {"isSumnum", "1"},
                                             {"contentType", "1"},
                                             {"contentSortType", "0"},
                                             {"sortDirection", "1"},
                                             {"startNumber", "-1"},
                                             {"endNumber", "0"},
                                             {"catalogID", catalog ? Value(*catalog) : Value()}}));
}

void CloudViewController::setContentValue(const ArrayRef& contents, int status) {
    const ArrayRef list = acceptListReply(contents, status);
    // After a refusal the kept list, the grid and downloadArr_ stay as they were.
    if (!list) return;
    // The kept list gets its own copy and showList makes another, so neither array changes with
    // the other.
    AppContextManagement::shareAppContextManagement().setCachPicArray(std::make_shared<Array>(*list));
    showList(list);
    if (isScrolling_) stopLoading();
}

void CloudViewController::showList(const ArrayRef& list) {
    // The grid's source and downloadArr_ come from the same list in the same order; that is what
    // lets a selected number find its photo.
    images_ = CiWebImageDataSource::initWithArr(list, CiWebImageDataSource::kPhotoType, imageManager_);
    setDataSource(images_);
    downloadArr_ = std::make_shared<Array>(*list);
}

// --- The network and the warning bar

void CloudViewController::showCashInfomation(bool show) {
    if (show) {
        infoView_->setFrame({{0, 0}, {904, kBarHeight}});
        scrollView_->addSubview(infoView_);
        // The bar lies inside the grid, so the margin keeps the thumbnails clear of it. It is set
        // before the reload so that the new layout takes it into account.
        scrollView_->setTopMargin(kBarHeight);
        return scrollView_->reloadData();
    }
    scrollView_->setTopMargin(0);
    noNetView_->setHidden(true);
    scrollView_->reloadData();
    infoView_->removeFromSuperview();
}

void CloudViewController::reachabilityChanged() {
    // Offline, the thumbnails stay in view under the bar. The select button goes, so no new
    // download or delete can be started from it.
    if (!UpDownloaderCommon::networkAvailable()) {
        infoLabel_->setText(kOfflineBarText);
        noNetView_->setHidden(true);
        defaultView_->setHidden(true);
        showCashInfomation(true);
        navigationItem().setRightBarButtonItem(nullptr);
        return;
    }
    // Weak, because the item belongs to this screen's own navigation item and a strong capture
    // would keep the screen alive.
    std::weak_ptr<CloudThumbsViewController> self = weakCloudSelf();
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        kSelectTitle, UIBarButtonItemStyle::Bordered, self, [self](UIBarButtonItem&) {
            if (auto screen = self.lock()) screen->edit();
        }));
    // Being back online changes the text but fetches nothing and leaves the bar up; a pull on the
    // grid fetches the list and then removes the bar through stopLoading.
    infoLabel_->setText(kBackOnlineBarText);
    noNetView_->setHidden(true);
}

void CloudViewController::startLoading() {
    // Set before the request goes out, because setContentValue reads it to decide whether a pull
    // has to be ended.
    isScrolling_ = true;
    if (refreshView_) refreshView_->startLoading();
    if (UpDownloaderCommon::networkAvailable()) return getPicRequest();
    if (refreshView_) refreshView_->stopLoading();
}

void CloudViewController::stopLoading() {
    // The bar is removed only while there is a network, so ending a refresh offline leaves the
    // warning in place.
    if (UpDownloaderCommon::networkAvailable()) showCashInfomation(false);
    if (refreshView_) refreshView_->stopLoading();
    isScrolling_ = false;
}

// --- Download

void CloudViewController::toolBarBtn1Action() {
    if (tagArr_.empty()) return showAlert(kNothingSelectedText);
    // The photos are collected before select mode ends, because selectedContents reads tagArr_.
    const auto photos = selectedContents();
    cancleSelect();
    downloadIMG(photos);
}

// "<syncDir>/<content id>.<suffix>", the suffix lower-cased, "png" without
// one; nothing when the id gives no file in the folder.
std::optional<std::string> CloudViewController::savedPathOf(const ContentModel& photo) const {
    const auto folder = LocalPhotoFolders::syncDir();
    if (!folder) return std::nullopt;
    const std::string id = photo.contentID().value_or("");
    const auto suffix = photo.contentSuffix();
    // Id "A1" with suffix "JPG" gives "A1.jpg"; with an empty or absent suffix it gives "A1.png".
    const std::string extension = suffix && !suffix->empty() ? Text::lowercase(*suffix) : "png";
    return LocalFileName::cloudPathIn(*folder, id + "." + extension, id);
}

// Sorts the photos into two ways: one whose uploaded original is still on the device is entered as
// already finished, the others are queued for fetching.
void CloudViewController::downloadIMG(const std::vector<std::shared_ptr<ContentModel>>& photos) {
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    const auto uploaded = app.localPhotoURLArr().records();
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const std::string owner = app.userID().value_or("");
    for (const auto& photo : photos) {
        const std::string id = photo->contentID().value_or("");
        // A missing size becomes 0, as does text that doesn't start with a number.
        const std::int64_t size = std::atoll(photo->contentSize().value_or("0").c_str());
        std::optional<std::string> uploadedFrom;
        for (const auto& record : uploaded) {
            // The loop runs on after a match, so the last record wins: with two records for "A1",
            // the second one's path is used.
            if (record.contentID == id) uploadedFrom = record.picDocumentPath;
        }
        // The record can outlive its file, so the file is looked for; when it is gone the photo is
        // downloaded like any other.
        if (uploadedFrom && FileManager::defaultManager().fileExists(*uploadedFrom)) {
            downloader.addDownloadFinishedTaskInfos(
                DownloaderInfo(*uploadedFrom, owner, id, size, photo->thumbnailURL(), kPhotoDownloadType));
            continue;
        }
        // A photo without a usable path is left out and the rest go on.
        if (const auto path = savedPathOf(*photo)) {
            downloader.addDownloadInfo(
                std::make_shared<DownloaderInfo>(*path, owner, id, size, photo->thumbnailURL(), kPhotoDownloadType));
        }
    }
    // Started once, after the whole selection has been queued.
    downloader.download();
}

// --- Delete

void CloudViewController::toolBarBtn2Action() {
    // Nothing is deleted here: the question's confirming button leads to deleteSelected through
    // alertViewClickedButtonAtIndex.
    if (tagArr_.empty()) return showAlert(kNothingSelectedText);
    confirmDelete();
}

void CloudViewController::deleteSelected() {
    // Checked here and not when the question was asked, since the connection may have changed
    // while it was open.
    if (!UpDownloaderCommon::isHaveNetWork() || !photoOwnerOnline()) return;
    std::vector<std::string> ids;
    for (const auto& photo : selectedContents()) ids.push_back(photo->contentID().value_or(""));
    // When sendDelete declines, the selection stays, so the user can change it and try again.
    if (!sendDelete(ids)) return;
    deletePicturesContentIDArray_ = ids;
    cancleSelect();
}

void CloudViewController::setCatalogValue(const ArrayRef& values, int type) {
    hideHUDKeepingEditOff();
    if (type != kDeleteResultType || !values || values->size() == 0) return;
    // The first value is the result code and 0 means deleted. The photos leave the grid when the
    // new list arrives, which also renews the kept list.
    if (std::atoi(values->get(0).string().c_str()) == 0) getPicRequest();
}

// --- Transfers

// Made once and kept, content and all.
void CloudViewController::pushToProgressView() {
    setProgressHUDHide();
    if (!upDownloadPopover_) upDownloadPopover_ = makeTransferPopover();
    // It may still be open from an earlier call, so it is closed without animation and then shown
    // afresh at the anchor.
    upDownloadPopover_->dismissPopoverAnimated(false);
    presentTransferPopover(upDownloadPopover_);
}

}  // namespace velora::app
