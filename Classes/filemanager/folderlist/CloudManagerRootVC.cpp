/*
 * Runs one level of the folder navigation: it owns a list view, turns the list's wishes into
 * requests, and redraws when notifications announce the replies. Opening a folder pushes another
 * instance, so several levels can exist at once, and the observers follow visibility. A new level
 * listens for listings only, a shown level for everything it handles, and a level that leaves the
 * screen for nothing. Folder state lives in the shared CloudModelControl, where shownFolder looks
 * it up by the list's path. The level also presents the move popover, the mail composer and the
 * microblog form.
 */
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/sharing/MicroBoRecommendViewController.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

using S = CloudRequestStyles;

constexpr int kPhotoFolderType = 10;
constexpr CGSize kMovePickerSize{320, 500};

// Nothing comes back from this call. The outcome arrives later as a notification named by
// successName or failName of the same style, so the observers must be in place before sending.
void send(const char* style, const DictRef& parameters) {
    CloudManagerRequest::defaultCloudManger().sendCloudMangerRequest(
        Dict::make({{CloudManagerRequest::kStyleKey, style}, {CloudManagerRequest::kParameterKey, parameters}}));
}

}  // namespace

// The view cannot be loaded in the constructor, because viewDidLoad calls self() and that needs a
// shared_ptr already owning the level.
std::shared_ptr<CloudManagerRootVC> CloudManagerRootVC::create(bool isRootManagerVC, bool isSignFold,
                                                               const std::string& foldPath) {
    std::shared_ptr<CloudManagerRootVC> level(new CloudManagerRootVC(isRootManagerVC, isSignFold, foldPath));
    // Loading the view puts the listing observers in place before the level's
    // first request goes out.
    level->view();
    return level;
}

CloudManagerRootVC::CloudManagerRootVC(bool isRootManagerVC, bool isSignFold, const std::string& foldPath)
    : isRootManagerVC_(isRootManagerVC), isSignFold_(isSignFold), initialPath_(foldPath) {}

CloudManagerRootVC::~CloudManagerRootVC() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // The popover may be held elsewhere for longer than the level, so its link back is cut here.
    if (g_MoveFilePopVC_) g_MoveFilePopVC_->setDelegate({});
}

std::shared_ptr<CloudManagerRootVC> CloudManagerRootVC::self() {
    return std::static_pointer_cast<CloudManagerRootVC>(shared_from_this());
}

void CloudManagerRootVC::viewDidLoad() {
    view()->setFrame(kFrame);
    g_FilFoldManagerV_ = CloudFileFoldManagerV::create(kFrame, isRootManagerVC_);
    g_FilFoldManagerV_->setIsSignFold(isSignFold_);
    g_FilFoldManagerV_->setFoldPathStr(initialPath_);
    g_FilFoldManagerV_->setDelegate(self());
    view()->addSubview(g_FilFoldManagerV_);
    musicFlights_ = {};
    starredLists_.restart();
    // Cleared first, so that loading the view again does not leave two sets of observers.
    NotificationCenter::defaultCenter().removeObserver(this);
    observeListings();
    observe(S::failName(S::kGetSignFile), &CloudManagerRootVC::refreshUI);
}

// The level is the key under which observers are removed, but the callback holds it weakly. A
// registration therefore does not keep a popped level alive, and a late notification finds nothing
// to call.
void CloudManagerRootVC::observe(const std::string& name, void (CloudManagerRootVC::*handler)()) {
    const std::weak_ptr<CloudManagerRootVC> weak = self();
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [weak, handler](const Notification&) {
        if (auto level = weak.lock()) ((*level).*handler)();
    });
}

// Kept apart from the rest because it is needed twice: when the view loads, since a reply can
// arrive before the level appears, and again as part of the full set.
void CloudManagerRootVC::observeListings() {
    observe(S::successName(S::kFoldStruct), &CloudManagerRootVC::listingSucceeded);
    observe(S::failName(S::kFoldStruct), &CloudManagerRootVC::listingFailed);
    observe(S::successName(S::kGetSignFile), &CloudManagerRootVC::signFoldReplied);
}

void CloudManagerRootVC::viewDidAppear(bool) {
    // The full set contains the listing observers that viewDidLoad added. Without this removal
    // each listing reply would be handled twice.
    NotificationCenter::defaultCenter().removeObserver(this);
    observeWhileShown();
    // Nothing was heard while another level was in front, so the list is redrawn to catch up with
    // the model.
    refreshUI();
}

void CloudManagerRootVC::observeWhileShown() {
    observeListings();
    observe(S::successName(S::kGetMoreFoldStruct), &CloudManagerRootVC::pageSucceeded);
    observe(S::failName(S::kGetMoreFoldStruct), &CloudManagerRootVC::pageFailed);
    const std::weak_ptr<CloudManagerRootVC> weak = self();
    // The stored callback keeps the bare text pointer, so pass string literals only; a temporary
    // string's characters would be gone by the time the notification arrives.
    auto say = [this, weak](const std::string& name, const char* text, bool touchesPass) {
        NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [weak, text, touchesPass](const Notification&) {
            if (auto level = weak.lock()) {
                level->message(text, touchesPass);
                level->refreshUI();
            }
        });
    };
    say(S::successName(S::kCreateFold), "创建文件夹成功", false);
    say(S::successName(S::kRenameFold), "重命名文件夹成功", false);
    say(S::successName(S::kDelFold), "删除文件夹成功", true);
    say(S::successName(S::kMoveFileOrFold), "移动成功", true);
    observe(S::successName(S::kRenameFile), &CloudManagerRootVC::renameFileSucceeded);
    observe(S::successName(S::kDelFile), &CloudManagerRootVC::delFileSucceeded);
    observe(S::successName(S::kSignFile), &CloudManagerRootVC::signFileSucceeded);
    observe(S::successName(S::kFileInformation), &CloudManagerRootVC::refreshUI);
    // A failure of any of these shows no message from here; the list is just drawn again from the
    // present state.
    for (const char* style : {S::kFileInformation, S::kCreateFold, S::kRenameFold, S::kRenameFile, S::kDelFold,
                              S::kDelFile, S::kSignFile, S::kMoveFileOrFold}) {
        observe(S::failName(style), &CloudManagerRootVC::refreshUI);
    }
    observe(Uploader::kUploadSingleFinishedNotification, &CloudManagerRootVC::refreshUI);
    observe(BackupSettings::kBackupFinishReloadUINotification, &CloudManagerRootVC::backupFinished);
    observe(UpDownloaderCommon::kReachabilityChangedNotification, &CloudManagerRootVC::reachabilityChanged);
    NotificationCenter::defaultCenter().addObserver(
        this, CloudModelControl::kSaveThumbnailImageNotification, nullptr, [weak](const Notification&) {
            // Notification callbacks run on the posting thread, which need not be the main one,
            // while views may be touched only there. The weak pointer is locked inside the queued
            // step because the level can go away before it runs.
            performOnMain([weak] {
                if (auto level = weak.lock()) level->refreshUI();
            });
        });
}

// A covered level must not act on replies caused by the level above it. viewDidAppear puts the
// observers back.
void CloudManagerRootVC::viewWillDisappear(bool) { NotificationCenter::defaultCenter().removeObserver(this); }

bool CloudManagerRootVC::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// ---- operations

CloudFoldModelRef CloudManagerRootVC::shownFolder() const {
    const std::string& path = g_FilFoldManagerV_->foldPathStr();
    return path.empty() ? nullptr : CloudModelControl::defaultCloudModelControl().getFoldModelByFoldPath(path);
}

void CloudManagerRootVC::resetFoldPathStr(const std::string& path) { g_FilFoldManagerV_->setFoldPathStr(path); }

void CloudManagerRootVC::refreshUI() { g_FilFoldManagerV_->refreshUI(); }

void CloudManagerRootVC::regetFoldInfo() {
    auto& center = NotificationCenter::defaultCenter();
    // The two observers are renewed here because the call can reach a level that is not in front
    // and has none left. Removing them first avoids a second copy on a level that has.
    center.removeObserver(this, S::successName(S::kFoldStruct));
    center.removeObserver(this, S::failName(S::kFoldStruct));
    observe(S::successName(S::kFoldStruct), &CloudManagerRootVC::listingSucceeded);
    observe(S::failName(S::kFoldStruct), &CloudManagerRootVC::listingFailed);
    const auto folder = shownFolder();
    send(S::kFoldStruct, Dict::make({{"catalogID", folder ? folder->foldIDString() : ""}}));
}

// Observes before sending, so even an immediate reply is heard. Both outcomes take the pair of
// observers away again, which makes each registration good for one reply.
void CloudManagerRootVC::reloadDropBox() {
    stopObservingDropBox();
    observe(S::successName(S::kDropBoxStruct), &CloudManagerRootVC::dropBoxSucceeded);
    observe(S::failName(S::kDropBoxStruct), &CloudManagerRootVC::dropBoxFailed);
    send(S::kDropBoxStruct, Dict::make());
}

void CloudManagerRootVC::stopObservingDropBox() {
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, S::successName(S::kDropBoxStruct));
    center.removeObserver(this, S::failName(S::kDropBoxStruct));
}

void CloudManagerRootVC::dropBoxSucceeded() {
    stopObservingDropBox();
    // The path is set before the listing request, because regetFoldInfo takes the folder to ask
    // for from the list's current path.
    resetFoldPathStr(CloudModelControl::defaultCloudModelControl().getFirstFoldPath().value_or(""));
    regetFoldInfo();
}

// Falls back on what the model already holds: the first folder is shown from there, and no listing
// is requested.
void CloudManagerRootVC::dropBoxFailed() {
    message(kOfflineBrowsing, true);
    stopObservingDropBox();
    resetFoldPathStr(CloudModelControl::defaultCloudModelControl().getFirstFoldPath().value_or(""));
    refreshUI();
}

void CloudManagerRootVC::regetSignFold() { starredLists_.request(); }

// ---- replies

void CloudManagerRootVC::message(const std::string& text, bool touchesPass) {
    auto& overlay = YBProgressShow::defaultProgress();
    overlay.showTextHideAfterDelayTime(text, FileManagerNotice::kTextMode, touchesPass, YBProgressShow::kNoticeSeconds);
    overlay.showInView(view());
}

void CloudManagerRootVC::listingSucceeded() {
    YBProgressShow::defaultProgress().hide();
    // This mark is what stops CloudFileFoldManagerVClickGotoNextFold and reachabilityChanged from
    // fetching the same folder again. A failed listing leaves it unset, so opening the folder
    // later tries once more.
    if (auto folder = shownFolder()) folder->setIsHaveEverLoadData(true);
    g_FilFoldManagerV_->setIsLoadingNextData(false);
    refreshUI();
    FirstWindow::takeTouches(true);
}

void CloudManagerRootVC::listingFailed() {
    // After a failure the folder is marked as having no further pages.
    if (auto folder = shownFolder()) folder->setIsHaveMoreDataToLoad(false);
    g_FilFoldManagerV_->setIsLoadingNextData(false);
    refreshUI();
    FirstWindow::takeTouches(true);
}

void CloudManagerRootVC::pageSucceeded() {
    g_FilFoldManagerV_->setIsLoadingNextData(false);
    refreshUI();
}

// Differs from success only in the mark that ends paging. The loading flag must be cleared either
// way, so the rest is shared.
void CloudManagerRootVC::pageFailed() {
    if (auto folder = shownFolder()) folder->setIsHaveMoreDataToLoad(false);
    pageSucceeded();
}

void CloudManagerRootVC::renameFileSucceeded() {
    // The starred level asks for its lists again and leaves the redraw to signFoldReplied. An
    // ordinary level redraws from the model straight away.
    if (isSignFold_) {
        regetSignFold();
        return message("重命名文件成功", true);
    }
    message("重命名文件成功", true);
    refreshUI();
}

void CloudManagerRootVC::delFileSucceeded() {
    if (isSignFold_) {
        regetSignFold();
        return message("删除文件成功", true);
    }
    message("删除文件成功", true);
    refreshUI();
}

void CloudManagerRootVC::signFileSucceeded() {
    // A star change made from the starred level is announced as a removal. Elsewhere the wording
    // comes from starredLists_, since it can be either.
    if (isSignFold_) {
        // Stays until both starred lists are back.
        auto& overlay = YBProgressShow::defaultProgress();
        overlay.showText("取消标星成功", FileManagerNotice::kTextMode, false);
        overlay.showInView(view());
        return regetSignFold();
    }
    message(starredLists_.starredText(), true);
    refreshUI();
}

void CloudManagerRootVC::signFoldReplied() {
    // False until the last awaited list is in, so the overlay is hidden and the rows are redrawn
    // once rather than after each reply.
    if (!starredLists_.replied()) return;
    YBProgressShow::defaultProgress().hide();
    refreshUI();
}

void CloudManagerRootVC::backupFinished() {
    const auto folder = shownFolder();
    // A finished backup matters only to a level showing the system folder of type 10, so other
    // levels are not redrawn.
    if (folder && CloudModelControl::defaultCloudModelControl().systemFoldModelType(*folder) == kPhotoFolderType) {
        refreshUI();
    }
}

void CloudManagerRootVC::reachabilityChanged() {
    const auto folder = shownFolder();
    // Serves a folder opened while offline: it was shown without a request and never marked as
    // loaded, so its first listing is fetched now. A folder that has loaded before is only
    // redrawn.
    if (FileManagerNotice::isOnline() && folder && !folder->isHaveEverLoadData()) return regetFoldInfo();
    refreshUI();
}

// ---- the list's wishes

void CloudManagerRootVC::CloudFileFoldManagerVReloadData(CloudFileFoldManagerV&, bool isReloadDropBox) {
    // An ordinary reload concerns this folder alone. A full one is handed to the first level of
    // the stack, and the levels above it are popped; without a stack this level does the work
    // itself.
    if (!isReloadDropBox) return regetFoldInfo();
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) return reloadDropBox();
    if (auto first = std::dynamic_pointer_cast<CloudManagerRootVC>(navigation->viewControllers().front())) {
        first->reloadDropBox();
    }
    navigation->popToRootViewControllerAnimated(true);
}

void CloudManagerRootVC::CloudFileFoldManagerVClickGotoNextFold(CloudFileFoldManagerV&, const std::string& foldPath) {
    const auto folder = CloudModelControl::defaultCloudModelControl().getFoldModelByFoldPath(foldPath);
    // The new level comes out of create with its view loaded and its listing observers set, so the
    // request below can be sent right after the push and its reply is heard.
    auto next = create(false, false, foldPath);
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
    // A folder that has loaded before, or any folder while offline, skips the request and is drawn
    // from the model at once.
    if (folder && FileManagerNotice::isOnline() && !folder->isHaveEverLoadData()) {
        FileManagerNotice::busy(kLoading, next->view());
        send(S::kFoldStruct, Dict::make({{"catalogID", folder->foldIDString()}}));
        return;
    }
    next->refreshUI();
}

void CloudManagerRootVC::CloudFileFoldManagerVClickGotoSignFold(CloudFileFoldManagerV&) {
    // With no path, shownFolder gives null on this level, so backupFinished ignores it and
    // reachabilityChanged only redraws it.
    auto starred = create(false, true, "");
    FileManagerNotice::busy(kLoading, starred->view());
    if (auto navigation = navigationController()) navigation->pushViewController(starred, true);
}

void CloudManagerRootVC::CloudFileFoldManagerVClickBackToPreVC(CloudFileFoldManagerV&) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CloudManagerRootVC::CloudFileFoldManagerVIsCancelSign(int kind) { starredLists_.setRequestKind(kind); }

// ---- move popover

void CloudManagerRootVC::CloudFileFoldManagerVMoveFileFold(CloudFileFoldManagerV&, const std::vector<std::string>& files,
                                                          const std::vector<std::string>& folds, unsigned directions,
                                                          CGRect anchor) {
    // Lets go of any earlier picker first, so at most one popover has this level as its delegate.
    releaseMovePicker();
    g_nextRemFileFoldVC_ = CloudManagerRemFileFoldVC::create();
    g_nextRemFileFoldVC_->view()->setFrame({{0, 0}, kMovePickerSize});
    // Choosing a target starts from the first folder, not from the one on screen. The path and
    // both lists are in place before refreshUI below draws the picker.
    g_nextRemFileFoldVC_->setFoldPathString(CloudModelControl::defaultCloudModelControl().getFirstFoldPath().value_or(""));
    g_nextRemFileFoldVC_->setFilesArray(files);
    g_nextRemFileFoldVC_->setFoldsArray(folds);
    g_nextRemFileFoldVC_->setDelegate(self());
    g_MoveFilePopVC_ =
        std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(g_nextRemFileFoldVC_));
    g_MoveFilePopVC_->setPopoverContentSize(kMovePickerSize);
    g_MoveFilePopVC_->setDelegate(self());
    // No permitted direction means the platform's default, up.
    g_MoveFilePopVC_->presentPopoverFromRect(anchor, *view(), directions == 0 ? UIPopoverArrowDirectionUp : directions,
                                             true);
    g_nextRemFileFoldVC_->refreshUI();
}

// The delegate is cleared before the pointer, so that a late message from an old popover cannot
// release a newer picker. Calling this with nothing held does no harm.
void CloudManagerRootVC::releaseMovePicker() {
    if (g_MoveFilePopVC_) g_MoveFilePopVC_->setDelegate({});
    g_MoveFilePopVC_.reset();
    g_nextRemFileFoldVC_.reset();
}

void CloudManagerRootVC::CloudManagerRemFileFoldVCDelegateClickRemoveHere(CloudManagerRemFileFoldVC&) {
    // Dismissal comes before the release, which drops the pointer needed for it.
    if (g_MoveFilePopVC_) g_MoveFilePopVC_->dismissPopoverAnimated(true);
    releaseMovePicker();
    g_FilFoldManagerV_->showCellToolBarNum(-1);
    // Picking a target ends the operation, so the row toolbar and the edit toolbar are put away
    // too. Cancelling leaves both as they were, and the user can go on with the same selection.
    g_FilFoldManagerV_->showEditToolBar(false);
}

void CloudManagerRootVC::CloudManagerRemFileFoldVCDelegateClickCancel(CloudManagerRemFileFoldVC&) {
    if (g_MoveFilePopVC_) g_MoveFilePopVC_->dismissPopoverAnimated(true);
    releaseMovePicker();
}

void CloudManagerRootVC::popoverControllerDidDismissPopover(UIPopoverController&) { releaseMovePicker(); }

// ---- mail and microblog

void CloudManagerRootVC::CloudFileFoldManagerVGotoSendOutLineMail(CloudFileFoldManagerV&, const std::string& text) {
    mailContents_ = text;
    // The composer can be presented only where a mail account is set up, so this is asked first
    // and an alert takes its place otherwise. The tag lets an alert handler recognise it.
    if (!MFMailComposeViewController::canSendMail()) {
        auto alert = std::make_shared<UIAlertView>("错误提示", "邮件外链分享错误，请检查邮件配置", self(), "确定",
                                                   std::vector<std::string>{});
        alert->setTag(kMailSetupAlertTag);
        alert->show();
        return;
    }
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->setSubject("邮件");
    // The false marks the body as plain text, so characters such as "<" in the message are not
    // read as HTML.
    composer->setMessageBody(mailContents_, false);
    composer->setMailComposeDelegate(self());
    presentModalViewController(composer, true);
}

// The composer does not close itself; its delegate has to. Sent, saved, cancelled and failed all
// end the same way, as the result is not looked at.
void CloudManagerRootVC::mailComposeControllerDidFinishWithResult(MFMailComposeViewController&, MFMailComposeResult,
                                                                  const ErrorRef&) {
    dismissModalViewControllerAnimated(true);
}

void CloudManagerRootVC::CloudFileFoldManagerVGotoSendOutLineWeoBo(CloudFileFoldManagerV&, const std::string& text) {
    microblogText_ = text;
    auto microblog = std::make_shared<MicroBoRecommendViewController>();
    microblog->setIsOutShare(true);
    microblog->shareText(microblogText_);
    microblog->setIsCloseButton(true);
    // The wrapper supplies the navigation bar, and since it is the controller being presented, the
    // sheet style and the transition are set on it and not on the form inside.
    auto navigation = std::make_shared<UINavigationController>(microblog);
    navigation->navigationBar()->setTintColor(UIColor::colorWithRed(0, 0.6, 0.9, 1));
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyle::CoverVertical);
    presentModalViewController(navigation, true);
}

}  // namespace velora::app
