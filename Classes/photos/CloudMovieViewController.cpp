/*
 * Runs the screen that lists a user's cloud videos and lets them be played, downloaded or deleted.
 * Opening it, pulling to refresh and a successful delete all lead to the same list request, whose
 * reply refills the grid and downloadArr_. Playing and the select mode address videos by their
 * position in downloadArr_, so it has to match the grid. Downloads are handed to the shared
 * downloader, and its notifications come back here to clear the busy indicator and close the
 * transfer popover. Requests are created in viewDidLoad and must exist before the first list
 * request.
 */
#include "Classes/photos/CloudMovieViewController.h"

#include <algorithm>
#include <cstdlib>

#include "Classes/photos/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/CloudVideoFile.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

namespace {

constexpr const char* kRootViewPopViewNotification = "RootViewPopViewNotification";
constexpr int kListReplyType = 3003;
constexpr int kDeleteReplyType = 2009;
// The type setCatalogValue accepts as a delete outcome; it differs from the number under which the
// delete reply handler is unregistered.
constexpr int kDeleteResultType = 2005;

std::int64_t sizeOf(const ContentModel& video) {
    // A missing size counts as 0, and so does text that does not begin with a number.
    return std::atoll(video.contentSize().value_or("0").c_str());
}

// Only the text "0" counts as offline; any other value passes.
bool signedInOnline() { return AppContextManagement::shareAppContextManagement().online() != "0"; }

}  // namespace

CloudMovieViewController::CloudMovieViewController(std::optional<std::string> nibName)
    : PbThumbsViewController(std::move(nibName)) {}

CloudMovieViewController::~CloudMovieViewController() {
    // The observers capture a raw this, so they must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The requests are made in viewDidLoad and are null if the view was never loaded.
    if (contentReqst_) contentReqst_->unregisterResponseHanderWithType(kListReplyType);
    if (catalogRequest_) catalogRequest_->unregisterResponseHanderWithType(kDeleteReplyType);
}

std::weak_ptr<CloudMovieViewController> CloudMovieViewController::weakSelf() {
    // Usable only once a shared_ptr owns the screen, hence not from the constructor.
    return std::static_pointer_cast<CloudMovieViewController>(shared_from_this());
}

void CloudMovieViewController::loadView() {
    PbThumbsViewController::loadView();
    scrollView_->setFromWhere(PbThumbsView::kVideoLayout);
}

void CloudMovieViewController::viewDidLoad() {
    // The base goes first, as the code below adds to its toolbar and view.
    PbThumbsViewController::viewDidLoad();
    classType_ = kPlays;
    auto title = std::make_shared<UILabel>(CGRect{{344, 5}, {100, 30}});
    title->setBackgroundColor(UIColor::clearColor());
    title->setTextAlignment(UITextAlignment::Center);
    title->setTextColor(UIColor::whiteColor());
    title->setText(kTitle);
    navToolbar_->addSubview(title);

    // Stands in for an empty list. It stays hidden until a successful reply shows that there are
    // no videos.
    defaultView_ = std::make_shared<UIImageView>(kDefaultViewFrame);
    defaultView_->setImage(UIImage::imageNamed("fileDefault1"));
    defaultView_->setBackgroundColor(UIColor::clearColor());
    // Image views ignore touches by default, and the upload button inside would then get none
    // either.
    defaultView_->setUserInteractionEnabled(true);
    defaultView_->setHidden(true);
    view()->addSubview(defaultView_);
    auto upload = UIButton::buttonWithType(UIButtonType::Custom);
    upload->setFrame(kDefaultUploadFrame);
    // Held weakly, because the button belongs to the screen's own view tree and a strong capture
    // would form a cycle.
    std::weak_ptr<CloudMovieViewController> self = weakSelf();
    upload->addTarget(self, [self](UIControl&) {
        if (auto screen = self.lock()) screen->helaoban();
    });
    defaultView_->addSubview(upload);

    // Without a network no indicator is put up, since getMovRequest then goes straight to the
    // offline view.
    if (UpDownloaderCommon::hasNetWork()) loadProgressHUD();
    catalogRequest_ = std::make_shared<CatalogRequest>();
    catalogRequest_->setDelegate(self);
    contentReqst_ = std::make_shared<ContentRequest>();
    contentReqst_->setDelegate(self);
    observeNotifications();
    getMovRequest();
}

void CloudMovieViewController::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // A finished download also closes the transfer popover; a finished upload, handled below, only
    // clears the indicator.
    center.addObserver(this, Downloader::kDownloadTaskFinishedNotification, nullptr, [this](const Notification&) {
        setProgressHUDHide();
        dismissPopovers();
    });
    center.addObserver(this, Uploader::kUploadTaskFinishedNotification, nullptr,
                       [this](const Notification&) { setProgressHUDHide(); });
    center.addObserver(this, kRootViewPopViewNotification, nullptr,
                       [this](const Notification&) { pushToProgressView(); });
    for (const char* name : {UpDownloaderViewController::kUpDownloaderDidSelectNotification,
                             UpDownloaderViewController::kUpDownloaderDidSelectDownNotification}) {
        center.addObserver(this, name, nullptr, [this](const Notification&) { dismissPopovers(); });
    }
}

void CloudMovieViewController::viewWillAppear(bool animated) {
    PbThumbsViewController::viewWillAppear(animated);
    // Raised while the screen is showing and lowered again in viewWillDisappear, so the two
    // overrides have to stay paired.
    AppContextManagement::shareAppContextManagement().setRootPopNotification(true);
}

void CloudMovieViewController::viewWillDisappear(bool animated) {
    PbThumbsViewController::viewWillDisappear(animated);
    AppContextManagement::shareAppContextManagement().setRootPopNotification(false);
}

bool CloudMovieViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// --- The list

void CloudMovieViewController::setFirstWindowTakesTouches(bool takes) {
    // Touches are blocked for the whole first window while a list request is out. An app without
    // windows is left alone.
    const auto windows = UIApplication::sharedApplication().windows();
    if (!windows.empty()) windows.front()->setUserInteractionEnabled(takes);
}

void CloudMovieViewController::getMovRequest() {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    // Both a network and a signed-in session are needed; lacking either, the screen shows the
    // offline view and sends nothing.
    if (!UpDownloaderCommon::hasNetWork() || !signedInOnline()) return showNoNetwork();
    noNetView_->setHidden(true);
    // Undone in setContentValue or contentRequestEndedWithoutValue. Any new way for the request to
    // end must restore touches too, or the window stays deaf.
    setFirstWindowTakesTouches(false);
    // Without a user ID the key is still sent, holding an empty Value.
    contentReqst_->getFilesContentByType(Dict::make({{"userMSISDN", app.userID() ? Value(*app.userID()) : Value()},
                                                     {"isSumnum", "1"},
                                                     {"contentType", "3"},
                                                     {"contentSortType", "0"},
                                                     {"sortDirection", "1"},
                                                     {"startNumber", "-1"},
                                                     {"endNumber", "0"}}));
}

void CloudMovieViewController::showNoNetwork() {
    hideHUDKeepingEditOff();
    noNetView_->setHidden(false);
    // The null list empties the grid, so videos from an earlier load do not remain visible under
    // the offline notice.
    setDataSource(CiWebImageDataSource::initWithArr(nullptr, CiWebImageDataSource::kPhotoType, imageManager_));
    stopLoading();
}

void CloudMovieViewController::setContentValue(const ArrayRef& contents, int status) {
    // Done before the status is looked at, so that a failed reply also frees the window and the
    // select button.
    setFirstWindowTakesTouches(true);
    setProgressHUDHide();
    // A failure leaves the grid and downloadArr_ as they were and hides the placeholder, since the
    // list is not known to be empty.
    if (status != 0) {
        defaultView_->setHidden(true);
        return showAlert(kListFailedText);
    }
    // A null list with status 0 is treated as no videos, which brings up the placeholder below.
    const ArrayRef list = contents ? contents : Array::make();
    defaultView_->setHidden(list->size() != 0);
    scrollView_->setMovInfArr(std::make_shared<Array>(*list));
    images_ = CiWebImageDataSource::initWithArr(list, CiWebImageDataSource::kVideoType, imageManager_);
    setDataSource(images_);
    // A separate array with the same order as the grid's. Positions from taps and from tagArr_ are
    // looked up here, so a change to the ordering has to reach both.
    downloadArr_ = std::make_shared<Array>(*list);
    if (isScrolling_) stopLoading();
}

void CloudMovieViewController::contentRequestEndedWithoutValue(int) {
    setFirstWindowTakesTouches(true);
    setProgressHUDHide();
}

void CloudMovieViewController::startLoading() {
    // Set before the request, because the offline path calls stopLoading at once and clears it.
    // Setting it afterwards would leave the flag up with nothing loading.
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
    // Covers taps before the first reply, when there is no list yet, and positions past its end.
    // With three videos, 0 to 2 are accepted.
    if (!downloadArr_ || index < 0 || static_cast<std::size_t>(index) >= downloadArr_->size()) return;
    playMovMod_ = downloadArr_->get(static_cast<std::size_t>(index)).objectAs<ContentModel>();
    if (!playMovMod_) return;
    const std::string id = playMovMod_->contentID().value_or("");
    const auto path = cloudVideoFilePath(id);
    if (!path) return;
    dlPlayURL_ = *path;
    // A file already at the video's path is played from disk, with no loading page and no
    // download.
    if (FileManager::defaultManager().fileExists(dlPlayURL_)) {
        return presentMoviePlayerViewControllerAnimated(
            *this, std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(dlPlayURL_)));
    }
    // The loading page is pushed before the download is queued, and also when a task for the video
    // already exists.
    auto loading = std::make_shared<CloudMovieDownLoadPreVC>(imageManager_);
    loading->setMovieFileModel(playMovMod_);
    if (auto navigation = navigationController()) navigation->pushViewController(loading, true);

    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const auto& tasks = downloader.downloadTaskInfos();
    // Looks for a task with the same content ID so that tapping a video twice does not queue it
    // twice.
    const bool queued = std::any_of(tasks.begin(), tasks.end(), [&](const auto& task) { return task->contentID() == id; });
    if (queued) {
        // A task in state 1 is left as it is; in any other state it is resumed.
        if (downloader.contentStaticOfContentID(id) != 1) downloader.resumeDownloadTask(id);
        return;
    }
    const auto owner = AppContextManagement::shareAppContextManagement().userID().value_or("");
    // The task gets a logo chosen by file suffix here, whereas downloadVideos passes the video's
    // thumbnail address.
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
        dlPlayURL_, owner, id, sizeOf(*playMovMod_),
        Common::sharedManager().getLogoBySuffix(playMovMod_->contentSuffix().value_or("")), kVideoDownloadType));
    downloader.download();
}

// --- Select mode

std::vector<std::shared_ptr<ContentModel>> CloudMovieViewController::selectedVideos() const {
    std::vector<std::shared_ptr<ContentModel>> videos;
    for (int index : tagArr_) {
        // Positions outside the list are skipped, so the result can be shorter than the selection:
        // tags 0 and 5 with three videos give one.
        if (!downloadArr_ || index < 0 || static_cast<std::size_t>(index) >= downloadArr_->size()) continue;
        if (auto video = downloadArr_->get(static_cast<std::size_t>(index)).objectAs<ContentModel>()) {
            videos.push_back(video);
        }
    }
    return videos;
}

void CloudMovieViewController::toolBarBtn1Action() {
    if (tagArr_.empty()) return showAlert(kNothingSelectedText);
    // The selection is read before cancleSelect is called. Select mode ends even if downloadVideos
    // returned early for want of a network.
    downloadVideos(selectedVideos());
    cancleSelect();
}

// A video whose id gives no file in the folder is left out.
void CloudMovieViewController::downloadVideos(const std::vector<std::shared_ptr<ContentModel>>& videos) {
    if (!UpDownloaderCommon::isHaveNetWork() || !signedInOnline()) return;
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const auto owner = AppContextManagement::shareAppContextManagement().userID().value_or("");
    for (const auto& video : videos) {
        const std::string id = video->contentID().value_or("");
        const auto path = cloudVideoFilePath(id);
        if (!path) continue;
        downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(*path, owner, id, sizeOf(*video),
                                                                    video->thumbnailURL(), kVideoDownloadType));
    }
    // Called once after all tasks are added, not once per video.
    downloader.download();
}

void CloudMovieViewController::toolBarBtn2Action() {
    if (tagArr_.empty()) return showAlert(kNothingSelectedText);
    // Nothing is deleted yet; the work waits for alertViewClickedButtonAtIndex, which knows this
    // alert by its tag.
    auto alert = std::make_shared<UIAlertView>(kHintTitle, kConfirmDeleteText, weakSelf(),
                                               std::optional<std::string>(kCancelTitle),
                                               std::vector<std::string>{kOkTitle});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void CloudMovieViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // The cancel button has index 0, so 1 is the OK button.
    if (alertView.tag() == kDeleteAlertTag && buttonIndex == 1) deleteSelected();
}

void CloudMovieViewController::deleteSelected() {
    // Returning here, or when checkDeleteFile refuses the IDs, leaves the selection in place.
    if (!UpDownloaderCommon::isHaveNetWork() || !signedInOnline()) return hideHUDKeepingEditOff();
    std::vector<std::string> ids;
    for (const auto& video : selectedVideos()) ids.push_back(video->contentID().value_or(""));
    if (!UpDownloaderCommon::checkDeleteFile(ids)) return;
    auto idList = Array::make();
    for (const auto& id : ids) idList->push(Value(id));
    const auto owner = AppContextManagement::shareAppContextManagement().userID();
    catalogRequest_->removeCatalog(Dict::make({{"account", owner ? Value(*owner) : Value()},
                                               {"contentIDList", idList},
                                               {"catalogIDList", Array::make()},
                                               {"opr", "2"},
                                               {"virCatalogID", CiWebImageDataSource::kVirtualDeleteCatalogID}}));
    // Select mode ends once the request is sent, without waiting for the answer; the grid changes
    // only when setCatalogValue reloads it.
    cancleSelect();
}

void CloudMovieViewController::setCatalogValue(const ArrayRef& values, int type) {
    if (type != kDeleteResultType || !values || values->size() == 0) return;
    // A first value of 0 stands for success and fetches the list again. Other codes leave the grid
    // unchanged.
    if (std::atoi(values->get(0).string().c_str()) == 0) getMovRequest();
}

// --- Transfers and the busy indicator

void CloudMovieViewController::pushToProgressView() {
    hideHUDKeepingEditOff();
    auto navigation = std::make_shared<UINavigationController>(UpDownloaderViewController::create());
    // Kept in a member so that the popover outlives this call and dismissPopovers can reach it.
    upDownloadPopover_ = std::make_shared<UIPopoverController>(navigation);
    upDownloadPopover_->setDelegate(weakSelf());
    upDownloadPopover_->setPopoverContentSize(kTransferSize);
    setTitle(kTransferTitle);
    auto host = navigationController();
    // A popover cannot be presented from a view that is not in a window, and the notification may
    // come while the screen is covered.
    if (view()->window() && host) {
        upDownloadPopover_->presentPopoverFromRect(kTransferAnchor, *host->view(), UIPopoverArrowDirectionLeft, true);
    }
}

void CloudMovieViewController::dismissPopovers() {
    if (upDownloadPopover_) upDownloadPopover_->dismissPopoverAnimated(true);
}

void CloudMovieViewController::loadProgressHUD() {
    // Selecting is disabled even if the indicator is already up; setProgressHUDHide is what
    // enables it again.
    if (editBtn_) editBtn_->setEnabled(false);
    if (progressHUD_) return;
    progressHUD_ = ProgressHUD::initWithView(view());
    progressHUD_->setLabelText(kLoadingText);
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    progressHUD_->setCenter(view()->center());
    progressHUD_->show(true);
    view()->addSubview(progressHUD_);
}

void CloudMovieViewController::setProgressHUDHide() {
    if (editBtn_) editBtn_->setEnabled(true);
    if (!progressHUD_) return;
    progressHUD_->removeFromSuperview();
    // Dropping the pointer lets the next loadProgressHUD build a new indicator, as it returns
    // early while one is held.
    progressHUD_.reset();
}

// The indicator's own hide, which leaves the select button as it was.
void CloudMovieViewController::hideHUDKeepingEditOff() {
    if (progressHUD_) progressHUD_->hide(true);
}

void CloudMovieViewController::showAlert(const char* message) {
    // Has no delegate, so pressing OK just closes it and cannot reach the delete branch.
    std::make_shared<UIAlertView>(kHintTitle, message, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::optional<std::string>(kOkTitle), std::vector<std::string>{})
        ->show();
}

void CloudMovieViewController::willLoadThumbs() {
    // Created on first use and then reused. As it hides itself when stopped, didLoadThumbs needs
    // only to stop it.
    if (!activityIndicatorView_) {
        activityIndicatorView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
        activityIndicatorView_->setCenter(view()->center());
        activityIndicatorView_->setHidesWhenStopped(true);
        view()->addSubview(activityIndicatorView_);
    }
    activityIndicatorView_->startAnimating();
}

void CloudMovieViewController::didLoadThumbs() {
    // The spinner is null if willLoadThumbs has not run before.
    if (activityIndicatorView_) activityIndicatorView_->stopAnimating();
}

}  // namespace velora::app
