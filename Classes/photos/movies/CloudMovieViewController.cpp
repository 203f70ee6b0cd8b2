/*
 * Runs the cloud video grid: fetching the list, playing, downloading and deleting. getMovRequest
 * sends the list request, and setContentValue spreads one reply over the grid, the image source
 * and downloadArr_, which play later indexes by tapped position. Playing looks for the video's
 * local file first and otherwise pushes the loading screen and hands the same path to the shared
 * Downloader. Notifications set up in viewDidLoad close popovers, hide the busy indicator and
 * reload the list when transfers move on. The popover and stream state used here is shared with
 * the upload half of the class.
 */
#include "Classes/photos/movies/CloudMovieViewController.h"

#include <algorithm>
#include <cstdlib>

#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/movies/CloudVideoFile.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

constexpr const char* kRootPopNotification = "RootViewPopViewNotification";

// A missing size is read as "0", and atoll also gives 0 for text that does not start with a
// number, so a DownloaderInfo can carry size 0 for a video whose length was not given.
std::int64_t sizeOf(const ContentModel& video) {
    return std::atoll(video.contentSize().value_or("0").c_str());
}

// Just the exact text "0" counts as offline; any other value, an empty one included, lets requests
// through.
bool movieOwnerOnline() { return AppContextManagement::shareAppContextManagement().online() != "0"; }

}  // namespace

CloudMovieViewController::CloudMovieViewController(std::optional<std::string> nibName)
    : CloudThumbsViewController(std::move(nibName)) {}

// The observers capture a bare this, so they have to be gone before the object is; a notification
// posted later would call into freed memory.
CloudMovieViewController::~CloudMovieViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void CloudMovieViewController::loadView() {
    // Goes straight to PbThumbsViewController, past the direct base CloudThumbsViewController, as
    // the other view lifecycle methods here do. Work added to the direct base's versions would not
    // run for this screen.
    PbThumbsViewController::loadView();
    scrollView_->setFromWhere(PbThumbsView::kVideoLayout);
}

void CloudMovieViewController::viewDidLoad() {
    PbThumbsViewController::viewDidLoad();
    classType_ = kPlays;
    buildCloudScreen(kTitle);
    if (UpDownloaderCommon::hasNetWork()) loadProgressHUD();
    // Observers are in place before the first list request goes out.
    observeNotifications();
    getMovRequest();
}

void CloudMovieViewController::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, Downloader::kDownloadTaskFinishedNotification, nullptr, [this](const Notification&) {
        setProgressHUDHide();
        dismissPopovers();
    });
    // An upload can finish while the next picked movie is still being copied; closeIOStreams
    // checks for that and leaves a running copy untouched.
    center.addObserver(this, Uploader::kUploadTaskFinishedNotification, nullptr, [this](const Notification&) {
        setProgressHUDHide();
        closeIOStreams();
        if (popover_) popover_->dismissPopoverAnimated(true);
    });
    // Registered from viewDidLoad until the destructor, not just while the screen shows; the flag
    // set in viewWillAppear and cleared in viewWillDisappear is what marks the visible time.
    center.addObserver(this, kRootPopNotification, nullptr,
                       [this](const Notification&) { pushToProgressView(); });
    reloadWhenUploaded(TransferTypeVideo, [this] { getMovRequest(); });
    for (const char* name : {UpDownloaderViewController::kUpDownloaderDidSelectNotification,
                             UpDownloaderViewController::kUpDownloaderDidSelectDownNotification}) {
        center.addObserver(this, name, nullptr, [this](const Notification&) { dismissPopovers(); });
    }
}

void CloudMovieViewController::viewWillAppear(bool animated) {
    PbThumbsViewController::viewWillAppear(animated);
    AppContextManagement::shareAppContextManagement().setRootPopNotification(true);
}

void CloudMovieViewController::viewWillDisappear(bool animated) {
    PbThumbsViewController::viewWillDisappear(animated);
    AppContextManagement::shareAppContextManagement().setRootPopNotification(false);
}

// --- The list

void CloudMovieViewController::getMovRequest() {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    // No network and an offline owner end the same way: the no-network view is shown and no
    // request is sent.
    if (!UpDownloaderCommon::hasNetWork() || !movieOwnerOnline()) return showNoNetwork();
    // An earlier failed attempt may have left this view over the grid, so a retry that gets this
    // far hides it again.
    noNetView_->setHidden(true);
    FirstWindow::takeTouches(false);
    // Apart from the user id the fields are fixed text, so a first load, a pull to refresh and a
    // reload after a delete all ask for the same list.
    contentReqst_->getFilesContentByType(Dict::make({{"userMSISDN", app.userID() ? Value(*app.userID()) : Value()},
                                                     {"isSumnum", "1"},
                                                     {"contentType", "3"},
                                                     {"contentSortType", "0"},
                                                     {"sortDirection", "1"},
                                                     {"startNumber", "-1"},
                                                     {"endNumber", "0"}}));
}

void CloudMovieViewController::setContentValue(const ArrayRef& contents, int status) {
    // On a null result this method returns before touching anything, so the grid, the image source
    // and downloadArr_ still belong together from the previous reply.
    const ArrayRef list = acceptListReply(contents, status);
    if (!list) return;
    // The grid and downloadArr_ each get an array of their own, built from the same reply in the
    // same order. That shared order is what lets play use a grid index on downloadArr_; sorting or
    // filtering one alone would play the wrong video.
    scrollView_->setMovInfArr(std::make_shared<Array>(*list));
    images_ = CiWebImageDataSource::initWithArr(list, CiWebImageDataSource::kVideoType, imageManager_);
    setDataSource(images_);
    downloadArr_ = std::make_shared<Array>(*list);
    // startLoading sets isScrolling_, so a reply to a pull to refresh ends the refresh view, while
    // one to a plain reload leaves it alone.
    if (isScrolling_) stopLoading();
}

void CloudMovieViewController::startLoading() {
    isScrolling_ = true;
    if (refreshView_) refreshView_->startLoading();
    getMovRequest();
}

void CloudMovieViewController::stopLoading() {
    if (refreshView_) refreshView_->stopLoading();
    isScrolling_ = false;
}

// --- Playing

void CloudMovieViewController::play(int index) {
    // The negative check comes before the cast, which would turn -1 into a huge unsigned number.
    // With 5 videos, indexes 0 to 4 pass and 5 returns.
    if (!downloadArr_ || index < 0 || static_cast<std::size_t>(index) >= downloadArr_->size()) return;
    playMovMod_ = downloadArr_->get(static_cast<std::size_t>(index)).objectAs<ContentModel>();
    if (!playMovMod_) return;
    const std::string id = playMovMod_->contentID().value_or("");
    const auto path = cloudVideoFilePath(id);
    // Without a path the tap does nothing, and dlPlayURL_ keeps the path of the earlier video.
    if (!path) return;
    dlPlayURL_ = *path;
    // The path tested here is the one given to DownloaderInfo below, so the check and the download
    // agree on a single place for the file.
    if (FileManager::defaultManager().fileExists(dlPlayURL_)) {
        return presentMoviePlayerViewControllerAnimated(
            *this, std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(dlPlayURL_)));
    }
    auto loading = std::make_shared<CloudMovieDownLoadPreVC>(imageManager_);
    loading->setMovieFileModel(playMovMod_);
    if (auto navigation = navigationController()) navigation->pushViewController(loading, true);

    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const auto& tasks = downloader.downloadTaskInfos();
    // Tasks are matched by content id, so tapping a video that is already queued resumes its task,
    // unless its status is 1, and does not add a second one.
    const bool queued = std::any_of(tasks.begin(), tasks.end(), [&](const auto& task) { return task->contentID() == id; });
    if (queued) {
        if (downloader.contentStaticOfContentID(id) != 1) downloader.resumeDownloadTask(id);
        return;
    }
    const auto owner = AppContextManagement::shareAppContextManagement().userID().value_or("");
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
        dlPlayURL_, owner, id, sizeOf(*playMovMod_),
        Common::sharedManager().getLogoBySuffix(playMovMod_->contentSuffix().value_or("")), kVideoDownloadType));
    downloader.download();
}

// --- Select mode

void CloudMovieViewController::toolBarBtn1Action() {
    if (tagArr_.empty()) return showAlert(kNothingSelectedText);
    downloadVideos(selectedContents());
    // The selection is read first, because cancleSelect ends select mode.
    cancleSelect();
}

// A video whose id gives no file in the folder is left out.
void CloudMovieViewController::downloadVideos(const std::vector<std::shared_ptr<ContentModel>>& videos) {
    if (!UpDownloaderCommon::isHaveNetWork() || !movieOwnerOnline()) return;
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const auto owner = AppContextManagement::shareAppContextManagement().userID().value_or("");
    for (const auto& video : videos) {
        const std::string id = video->contentID().value_or("");
        const auto path = cloudVideoFilePath(id);
        if (!path) continue;
        downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(*path, owner, id, sizeOf(*video),
                                                                    video->thumbnailURL(), kVideoDownloadType));
    }
    // Called once after the loop, so the whole batch is queued before the downloader is told to
    // start.
    downloader.download();
}

void CloudMovieViewController::toolBarBtn2Action() {
    if (tagArr_.empty()) return showAlert(kNothingSelectedText);
    confirmDelete();
}

void CloudMovieViewController::deleteSelected() {
    if (!UpDownloaderCommon::isHaveNetWork() || !movieOwnerOnline()) return hideHUDKeepingEditOff();
    std::vector<std::string> ids;
    for (const auto& video : selectedContents()) ids.push_back(video->contentID().value_or(""));
    // Select mode ends only when sendDelete returns true; otherwise the chosen videos stay
    // selected for another try.
    if (sendDelete(ids)) cancleSelect();
}

void CloudMovieViewController::setCatalogValue(const ArrayRef& values, int type) {
    if (type != kDeleteResultType || !values || values->size() == 0) return;
    // The first value is the result code: "0" reloads the list so the deleted videos leave the
    // grid, while "5" leaves it as it is. An empty reply has been turned away above, so get(0) is
    // in range.
    if (std::atoi(values->get(0).string().c_str()) == 0) getMovRequest();
}

// --- Transfers and the busy indicator

// A new popover each time, as the video screen always made it.
void CloudMovieViewController::pushToProgressView() {
    hideHUDKeepingEditOff();
    // Kept in a member so that dismissPopovers can close it when a download finishes or an entry
    // is selected in the transfer manager.
    upDownloadPopover_ = makeTransferPopover();
    presentTransferPopover(upDownloadPopover_);
}

// popover_ holds the movie picker and upDownloadPopover_ the transfer manager; either is null
// until it is first opened.
void CloudMovieViewController::dismissPopovers() {
    if (popover_) popover_->dismissPopoverAnimated(true);
    if (upDownloadPopover_) upDownloadPopover_->dismissPopoverAnimated(true);
}

}  // namespace velora::app
