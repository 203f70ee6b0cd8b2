// The master list's view, the account header across the split view and how
// it follows the session: the used space, the offline restore, the silent
// re-sign-in and the local sign-out.
#include <algorithm>
#include <cstdlib>

#include "CloudClient/int/framework/IClient.h"
#include "Classes/media/MyMusicListView.h"
#include "Classes/media/MyMusicPlayController.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/CrashLogUpload.h"
#include "Classes/shell/MasterListUploads.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/RememberedSession.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/TransferBadge.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controls/UIProgressView.h"

namespace velora::app {

namespace {

// Builds the account header and the row list, then keeps the header in step with the session.
// viewDidLoad makes the views and the observers, and viewWillAppear may restore a remembered
// session and start a silent sign-in whose answer comes back through updataLoginValue. Network
// changes enter through reachabilityChanged, and sign-out ends in realLoginOut_root. The session's
// online value picks the wording beside the account name, and the shared rootSpaceAnimateFlag
// decides whether the next reload sweeps the used-space bar or sets it directly. The header hangs
// in the split view, so it has to be raised again whenever the detail side is replaced.
constexpr const char* kDateFormat = "yyyy-MM-dd";

// Reply types that updataLoginValue tells apart: a nonzero status with 1000 raises the sign-in
// alert, while status 0 with 1010 completes the sign-in.
constexpr int kHeaderPortalReply = 1000;
constexpr int kHeaderTokenReply = 1010;
// The loginWay() value for which loginAgain sends no request.
constexpr int kSmsPassword = 1;
constexpr CGSize kPopoverContentSize{240, 708};
constexpr CGRect kAccountPictureFrame{{10, 9}, {60, 60}};
constexpr CGRect kAccountTitleFrame{{90, 10}, {110, 28}};
constexpr CGRect kLaunchTitleFrame{{90, 40}, {120, 28}};
constexpr CGRect kNameFrame{{195, 10}, {250, 28}};
constexpr CGRect kLaunchFrame{{207, 40}, {250, 28}};
constexpr CGRect kHUDFrame{{0, 0}, {516, 625}};
constexpr CGPoint kRestoreIndicatorCenter{210, 22};
constexpr CGFloat kLargeFont = 24;
constexpr CGFloat kSmallFont = 18;
constexpr CGFloat kSpacesFont = 14;
// Flexible left and bottom margins.
constexpr UIViewAutoresizing kHeaderRightMask = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin;

std::shared_ptr<UILabel> headerLabel(CGRect frame, CGFloat fontSize, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextAlignment(UITextAlignment::Left);
    label->setText(text);
    return label;
}

// Reads the leading number of a size text, so "12.5MB" gives 12.5. A missing text, or one that
// doesn't start with a number, gives 0, and callers can't tell that from a real 0.
float megabytes(const std::optional<std::string>& text) {
    if (!text) return 0;
    const char* start = text->c_str();
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    return end == start ? 0 : value;
}

// Just the text "0" means offline. A session whose online value was never set counts as online, so
// callers that need an account must check userID() themselves.
bool isOffline(const AppContextManagement& session) { return session.online() == std::optional<std::string>("0"); }

}  // namespace

// The switch to G comes at 1024 exactly: 1023 gives "1023.0MB", 1024 gives "1.0G" and 1536 gives
// "1.5G".
std::string RootViewController::getCapacity(float value) {
    if (value < 1024) return format("%.1fMB", value);
    return format("%.1fG", static_cast<double>(value) / 1024);
}

float RootViewController::usedSpaceRatio(const std::optional<std::string>& diskSize,
                                         const std::optional<std::string>& freeDiskSize) {
    const float total = megabytes(diskSize);
    // Written as a negated comparison so that a NaN total is turned away too, along with zero and
    // negative ones, before it reaches the division.
    if (!(total > 0)) return 0;
    // With a total of 1000 and 250 free this gives 0.75. Free space above the total would go
    // negative and is held at 0; an unreadable free size counts as 0 and fills the bar.
    return std::clamp((total - megabytes(freeDiskSize)) / total, 0.0f, 1.0f);
}

std::string RootViewController::getCurrentTime() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const std::string today = Common::sharedManager().getCurrentTime(kDateFormat);
    // Read before the next line overwrites it; in the other order the header would show today as
    // the previous launch. A second call on the same day returns today.
    const Value stored = defaults.stringForKey(kLastLaunchKey);
    defaults.setObject(Value(today), kLastLaunchKey);
    defaults.synchronize();
    return stored.isString() ? stored.string() : today;
}

// The order matters: previousLaunch_ must be set before buildHeader puts it in a label, and
// uploads_ must exist before observeNotifications calls it.
void RootViewController::viewDidLoad() {
    oldShowSelectedRow_ = -1;
    loginCount_ = 0;
    selectIndex_ = -1;
    previousLaunch_ = getCurrentTime();
    uploads_ = makeUploads();
    uploads_->creatPicFile();
    uploads_->addPhotoView();
    selectedRow_ = -1;
    // Arms one sweep of the bar, which reloadLoginStaues spends once there is a network.
    rootSpaceAnimateFlag = true;

    UIViewController::viewDidLoad();
    setContentSizeForViewInPopover(kPopoverContentSize);
    view()->setBackgroundColor(UIColor::grayColor());
    buildHeader();
    buildList();
    reloadPlayMusic();
    observeNotifications();
    NDRecordStatistics::startWithAppkey();
    // Made even without a navigation controller to show it in, because the alert handler and
    // realLoginOut_root use it without a null check.
    progressHUD_ = std::make_shared<ProgressHUD>(kHUDFrame);
    progressHUD_->setLabelText(kLoading);
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    if (const auto navigation = navigationController()) navigation->view()->addSubview(progressHUD_);
    crashLog_ = CrashLogUpload::create(CrashLogUpload::kMasterListPrefix);
    installSignOutScreens();
}

void RootViewController::buildHeader() {
    backImageView_ = std::make_shared<UIImageView>(UIImage::imageNamed("userinfo_header"));
    backImageView_->setFrame(kHeaderFrame);
    backImageView_->setTag(kHeaderTag);
    backImageView_->setAutoresizesSubviews(true);
    backImageView_->setUserInteractionEnabled(true);
    userImageView_ = std::make_shared<UIImageView>(kAccountPictureFrame);
    userImageView_->setImage(UIImage::imageNamed(kNoSessionPicture));
    backImageView_->addSubview(userImageView_);
    backImageView_->addSubview(headerLabel(kAccountTitleFrame, kLargeFont, "当前账号:"));
    backImageView_->addSubview(headerLabel(kLaunchTitleFrame, kSmallFont, "上次登录时间:"));
    name_ = headerLabel(kNameFrame, kLargeFont, "");
    backImageView_->addSubview(name_);
    lastLaunchLabel_ = headerLabel(kLaunchFrame, kSmallFont, previousLaunch_);
    backImageView_->addSubview(lastLaunchLabel_);

    usedSpace_ = std::make_shared<UIProgressView>(UIProgressViewStyle::Bar);
    usedSpace_->setFrame(kUsedSpaceFrame);
    // The flexible left and bottom margins keep the bar at its distance from the header's right
    // and top edges when the width changes.
    usedSpace_->setAutoresizingMask(kHeaderRightMask);
    // The tint property exists from iOS 5 on, hence the version check.
    if (systemVersionIsAtLeast(5)) usedSpace_->setProgressTintColor(UIColor::greenColor());
    // The bar stands full until showUsedSpace has figures for it.
    usedSpace_->setProgress(1.0f);
    spaces_ = headerLabel(kSpacesFrame, kSpacesFont, "");
    spaces_->setAutoresizingMask(kHeaderRightMask);
    backImageView_->addSubview(usedSpace_);
    backImageView_->addSubview(spaces_);
    // Added to the split view's view rather than to this controller's own, since the header spans
    // both columns.
    if (const auto splitView = split()) splitView->view()->addSubview(backImageView_);
}

// Does nothing without a split view or before buildHeader has run. The tag lookup decides between
// raising a header already in place and adding it again after it was taken out.
void RootViewController::keepHeaderOnTop() {
    const auto splitView = split();
    if (!splitView || !backImageView_) return;
    if (splitView->view()->viewWithTag(kHeaderTag)) splitView->view()->bringSubviewToFront(backImageView_);
    else splitView->view()->addSubview(backImageView_);
}

void RootViewController::buildList() {
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed("rootTablebg"));
    // Takes just the origin from the table's frame; the size stays that of the picture.
    background->setFrame({kTableFrame.origin, background->frame().size});
    view()->addSubview(background);
    tableView_ = std::make_shared<UITableView>(kTableFrame, UITableViewStyle::Plain);
    tableView_->setBackgroundColor(UIColor::clearColor());
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setRowHeight(kRowHeight);
    // Both links to the table are weak: this object owns the table, and a strong link back would
    // keep the two alive forever.
    tableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(self()));
    tableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(self()));
    view()->addSubview(tableView_);
    auto line = std::make_shared<UIImageView>(UIImage::imageNamed("lineRoot"));
    // At y 635 the line sits directly above the mini player, whose frame starts at 636.
    line->setFrame({{0, 635}, line->frame().size});
    view()->addSubview(line);
}

void RootViewController::reloadPlayMusic() {
    std::weak_ptr<RootViewController> weak = self();
    // The source looks up musicViewList_ at each call, so the player gets the list of that moment,
    // or null when there is none or the master list is gone.
    MyMusicPlayController::setMusicScreenSource([weak]() -> std::shared_ptr<MyMusicListView> {
        const auto masterList = weak.lock();
        return masterList ? masterList->musicViewList_ : nullptr;
    });
    myMusicController_ = MyMusicPlayController::create(kMiniPlayerFrame, -1);
    view()->addSubview(myMusicController_);
}

// The observers capture a weak pointer, so a registration doesn't keep the master list alive and a
// late notification finds null and does nothing.
void RootViewController::observeNotifications() {
    uploads_->observeUploadChoices();
    badge_ = TransferBadge::create();
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<RootViewController> weak = self();
    center.addObserver(this, SelectPhotoViewController::kSelectPhotoBeginPuzzleNotification, nullptr,
                       [weak](const Notification& note) {
                           const auto masterList = weak.lock();
                           // The sender is cast without a check, so whoever posts this
                           // notification must pass the address of a vector of pictures. The same
                           // holds for the two record notifications below, each with its own
                           // record type.
                           const auto* pictures = static_cast<const std::vector<UIImageRef>*>(note.sender);
                           if (masterList && pictures) masterList->beginPuzzle(*pictures);
                       });
    center.addObserver(this, UpDownloaderViewController::kUpDownloaderDidSelectNotification, nullptr,
                       [weak](const Notification& note) {
                           const auto masterList = weak.lock();
                           const auto* record = static_cast<const DownloadFinishedTask*>(note.sender);
                           if (masterList && record) masterList->beginUpDownloader(*record);
                       });
    center.addObserver(this, UpDownloaderViewController::kUpDownloaderDidSelectDownNotification, nullptr,
                       [weak](const Notification& note) {
                           const auto masterList = weak.lock();
                           // This notification carries an UploadFinishedTask and the one above a
                           // DownloadFinishedTask. Each is cast to its exact type first and then
                           // passed on as the common TransferFinishedTask; casting to the wrong
                           // one would misread the record.
                           const auto* record = static_cast<const UploadFinishedTask*>(note.sender);
                           if (masterList && record) masterList->beginUpDownloader(*record);
                       });
    app().setRootPopNotification(false);
    center.addObserver(this, UpDownloaderCommon::kDidNotHaveWifiNotification, nullptr, [weak](const Notification&) {
        if (auto masterList = weak.lock()) masterList->setting();
    });
    statistics_.start();
}

// The popover is looked up when the callback runs, because it may be made or replaced after this
// call. The split view, in contrast, is taken once, here.
std::shared_ptr<MasterListUploads> RootViewController::makeUploads() {
    std::weak_ptr<RootViewController> weak = self();
    return MasterListUploads::make({
        .masterList = weak,
        .modalPresenter = split(),
        .dismissUploadChoicePopover =
            [weak] {
                const auto masterList = weak.lock();
                if (masterList && masterList->takePhotoUploadPopover_) {
                    masterList->takePhotoUploadPopover_->dismissPopoverAnimated(true);
                }
            },
        .rootPushToProgressView = [weak] { if (auto masterList = weak.lock()) masterList->rootPushToProgressView(); },
        .pressTransferRow = [weak] { if (auto masterList = weak.lock()) masterList->pressTransferRow(); },
    });
}

// As a touch on the transfer row: its buttons pressed.
void RootViewController::pressTransferRow() {
    // The table returns no cell for a row scrolled out of sight, and the press is then dropped.
    const auto cell = tableView_ ? tableView_->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(kTransferRow, 0)) : nullptr;
    if (!cell) return;
    for (const auto& subview : cell->contentView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(subview)) changeImageStatusView(*button);
    }
}

// From here until the next viewDidLoad these members are null. That is why showAccount,
// showUsedSpace, setBar and pressTransferRow check for their views before they touch them.
void RootViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    if (uploads_) uploads_->stopObservingUploadChoices();
    userImageView_.reset();
    name_.reset();
    usedSpace_.reset();
    spaces_.reset();
    tableView_.reset();
}

void RootViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    showAccount(!isOffline(app()));
    keepHeaderOnTop();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The missing account is part of the test so that coming back to this screen with a session in
    // place doesn't restore and sign in again.
    if (defaults.boolForKey(Common::kAutoLoginKey) && !app().userID()) restoreOfflineSession();
    settingSpaceAnimateFlag = false;
}

// Shows the remembered account as offline with its used space first, then tries to sign in behind
// it, so the header is filled while the request runs.
void RootViewController::restoreOfflineSession() {
    if (!RememberedSession::restore(app())) return;
    showAccount(false);
    showUsedSpace(false);
    if (const auto navigation = navigationController()) {
        // The indicator goes up before loginAgain, which may stop it at once in the branch that
        // sends no request; put up afterwards, it would go on spinning.
        auto indicator = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
        indicator->setHidesWhenStopped(true);
        indicator->setCenter(kRestoreIndicatorCenter);
        navigation->navigationBar()->addSubview(indicator);
        indicator->startAnimating();
        // Held weakly: the navigation bar owns the indicator, and stopRestoreIndicator copes with
        // it being gone.
        restoreIndicator_ = indicator;
    }
    rootSpaceAnimateFlag = true;
    loginAgain();
}

void RootViewController::stopRestoreIndicator() {
    if (auto indicator = restoreIndicator_.lock()) indicator->stopAnimating();
    restoreIndicator_.reset();
}

// Without an account the header stays empty.
void RootViewController::showAccount(bool online) {
    // Testing name_ covers userImageView_ as well, since both are made in buildHeader and dropped
    // together in viewDidUnload.
    if (!name_) return;
    const auto account = app().userID();
    if (!account) return;
    name_->setText(format(online ? kOnlineName : kOfflineName, *account));
    userImageView_->setImage(UIImage::imageNamed(kSignedInPicture));
}

// With a total of 2048 and 512 free the text reads "1.5G/2.0G" and the bar goes to 0.75. The text
// uses the plain difference, while the bar uses the clamped ratio.
void RootViewController::showUsedSpace(bool sweep) {
    if (!spaces_) return;
    const AppContextManagement& session = app();
    const float total = megabytes(session.diskSize());
    const float used = total - megabytes(session.freeDiskSize());
    spaces_->setText(format("%@/%@", getCapacity(used), getCapacity(total)));
    const float ratio = usedSpaceRatio(session.diskSize(), session.freeDiskSize());
    if (!sweep) return setBar(ratio);
    // The target is set before the start so that the sweep already knows where to end; its steps
    // come back through setBar.
    sweep_->setTarget(ratio);
    startProgressAnimate();
}

void RootViewController::setBar(float value) {
    // The second argument asks for an animated change, which progress views offer from iOS 5 on.
    if (usedSpace_) usedSpace_->setProgress(value, systemVersionIsAtLeast(5));
}

void RootViewController::startProgressAnimate() { sweep_->start(); }

void RootViewController::reloadProgress() { sweep_->tick(); }

void RootViewController::reloadLoginStaues() {
    AppContextManagement& session = app();
    showAccount(!isOffline(session));
    if (!isOffline(session)) RememberedSession::keepFolders(session);
    // The flag is spent only when a sweep really starts. Without a network it stays set, and a
    // later reload can still sweep.
    const bool sweep = rootSpaceAnimateFlag && UpDownloaderCommon::hasNetWork();
    if (sweep) rootSpaceAnimateFlag = false;
    showUsedSpace(sweep);
    starSelfLocation();
    if (badge_) badge_->setUpDownloaderBadge();
    // The crash log of an earlier run is offered once, after the first
    // sign-in that reached the service.
    if (crashLog_ && !isOffline(session)) crashLog_->debugfileOncePerProcess();
}

// Both checkLoginType and updataLoginValue come here, possibly several times; a second
// registration would run reachabilityChanged twice for one change.
void RootViewController::observeReachabilityOnce() {
    if (observesReachability_) return;
    observesReachability_ = true;
    std::weak_ptr<RootViewController> weak = self();
    NotificationCenter::defaultCenter().addObserver(this, UpDownloaderCommon::kReachabilityChangedNotification, nullptr,
                                                    [weak](const Notification&) {
                                                        if (auto masterList = weak.lock()) masterList->reachabilityChanged();
                                                    });
}

void RootViewController::checkLoginType() {
    starSelfLocation();
    after(kHeaderReloadSeconds, &RootViewController::reloadLoginStaues);
    observeReachabilityOnce();
}

void RootViewController::reachabilityChanged() {
    const bool network = UpDownloaderCommon::hasNetWork();
    // Without a network, or with the session still offline, the pending sweep is dropped and the
    // bar is set directly. Clearing the flag first also keeps the call below from sweeping.
    if (!network || isOffline(app())) {
        rootSpaceAnimateFlag = false;
        showUsedSpace(false);
    }
    if (network) showUsedSpace(rootSpaceAnimateFlag);
    // Comes last because it changes the session's online value, which the test above must read as
    // it was before the network change.
    showMessageStatusBar();
}

// Having a network is enough to mark the session online here; no sign-in request is sent. Saved
// transfers are restored for a known account alone.
void RootViewController::showMessageStatusBar() {
    AppContextManagement& session = app();
    if (UpDownloaderCommon::hasNetWork()) {
        showAccount(true);
        loginSuccess();
        if (const auto account = session.userID()) Common::sharedManager().restoreUpDownloadTaskState(*account);
        return;
    }
    session.setOnline("0");
    showAccount(false);
}

void RootViewController::loginSuccess() {
    // Goes through the shared master list, so the visible header is updated even when another
    // instance makes the call.
    const auto masterList = shareRootViewController();
    masterList->showAccount(true);
    AppContextManagement& session = app();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The login type is kept twice, in the stored defaults and in the session, and both must
    // change together.
    defaults.setObject(Value("1"), Common::kLoginTypeKey);
    session.setLoginType("1");
    session.setOnline("1");
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    Uploader::sharedUploaderWithTarget(nullptr).reloadUploadData();
    Common::readPhotoURL();
    const bool backupOn = defaults.integerForKey(BackupSettings::kAutomaticSynchronizationKey) == 1 ||
                          defaults.integerForKey(BackupSettings::kNewImageBackupKey) == 1;
    // As every restart of the backup: signed in, and no user transfer waiting
    // (the 2G prompt may just have paused them).
    if (backupOn && session.userID() && !Common::sharedManager().transmissionManagementTaskStateReturn() &&
        UpDownloaderCommon::isHaveNetWork() && UpDownloaderCommon::allowUploadBackup()) {
        Common::sharedManager().startBackupOperation();
    }
}

void RootViewController::loginAgain() {
    AppContextManagement& session = app();
    // This way of signing in has no silent request: the session is marked online at once and the
    // indicator stopped, as no reply will come to do it.
    if (session.loginWay() == kSmsPassword) {
        UserDefaults::standardUserDefaults().setObject(Value("1"), Common::kLoginTypeKey);
        session.setOnline("1");
        showAccount(true);
        stopRestoreIndicator();
        return;
    }
    NDRecordStatistics::eventStatisticsBegan(LoginRequest::kSignInEvent);
    signInSilently();
}

void RootViewController::signInSilently() {
    // The request object is made once and reused for the retry. Its delegate link is weak because
    // this object owns the request.
    if (!login_) {
        login_ = LoginRequest::create();
        login_->setLoginDelegate(std::weak_ptr<LoginRequestDelegate>(self()));
    }
    login_->testLogin(app().userID(), app().passWord());
}

// The final success is a token reply with status 0; a portal reply with status 0 is just a step on
// the way and leaves the session alone.
void RootViewController::updataLoginValue(int type, int status) {
    // Each reply drops the pending sweep, so the reload a second later sets the bar directly
    // unless the flag has been raised again by then.
    rootSpaceAnimateFlag = false;
    AppContextManagement& session = app();
    // The first failed token reply takes loginCount_ from 0 to 1 and signs in again with the
    // indicator still running. A second failure falls through to the offline or online display;
    // the count goes back to 0 in viewDidLoad.
    if (type == kHeaderTokenReply && status != 0 && loginCount_ == 0) {
        ++loginCount_;
        return signInSilently();
    }
    stopRestoreIndicator();
    if (type == kHeaderPortalReply && status != 0) {
        session.setGuestUser("0");
        // Set before the alert and before showAccount below, which then writes the account as
        // offline.
        session.setOnline("0");
        auto alert = std::make_shared<UIAlertView>("提示", "无法正常登录，是否需要重新登录",
                                                   std::weak_ptr<UIAlertViewDelegate>(self()),
                                                   std::optional<std::string>("继续浏览"),
                                                   std::vector<std::string>{"重新登录"});
        alert->setTag(kSignInAlertTag);
        alert->show();
    }
    if (status != 0) return showAccount(!isOffline(session));
    if (type != kHeaderTokenReply) return;
    session.setGuestUser("");
    RememberedSession::keepAccount(session);
    session.setOnline("1");
    showAccount(true);
    starSelfLocation();
    after(kHeaderReloadSeconds, &RootViewController::reloadLoginStaues);
    loginSuccess();
    observeReachabilityOnce();
}

void RootViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // Index 0 is the cancel button, "继续浏览", which leaves everything as it is; 1 is "重新登录".
    if (alertView.tag() != kSignInAlertTag || buttonIndex != 1) return;
    progressHUD_->show(true);
    AppContextManagement& session = app();
    // The alert is raised with the session offline, but a network change may have put it online
    // since. Offline there is no service to tell, so the sign-out is local right away.
    if (isOffline(session)) {
        if (takePhotoUploadPopover_) takePhotoUploadPopover_->dismissPopoverAnimated(true);
        return realLoginOut_root();
    }
    if (!signOutReplies_) {
        std::weak_ptr<RootViewController> weak = self();
        signOutReplies_ = std::make_unique<ReplyRegistration>([weak](const DictRef&, int type, int) {
            if (auto masterList = weak.lock(); masterList && type == kSignOutRequestType) masterList->signOutReplied();
        });
    }
    // Registered before posting, so that a quick reply can't arrive with nobody listening.
    signOutReplies_->registerFor(kSignOutRequestType);
    const int posted = IClient::sharedInstance().postRequest(SignOutRequest::fields(session), kSignOutRequestType);
    // A nonzero result is handled as if the reply had come; otherwise the user would wait under
    // the progress display for a reply that isn't coming.
    if (posted != 0) signOutReplied();
}

// Whatever the reply, the sign-out completes locally.
void RootViewController::signOutReplied() {
    // Unregistered first so that a second reply can't run the sign-out again. The registration
    // object itself is kept, as this may be running inside its callback.
    signOutReplies_->unregister(kSignOutRequestType);
    realLoginOut_root();
}

// Hands Common the pieces it needs to go back to the home screen. The callbacks hold the master
// list weakly and do nothing once it is gone.
void RootViewController::installSignOutScreens() {
    std::weak_ptr<RootViewController> weak = self();
    Common::sharedManager().setSignOutScreens({
        .splitView = split(),
        .fillUsedSpaceBar =
            [weak] {
                if (auto masterList = weak.lock(); masterList && masterList->usedSpace_) {
                    masterList->usedSpace_->setProgress(1.0f);
                }
            },
        .deselectMasterRow =
            [weak] {
                const auto masterList = weak.lock();
                if (!masterList) return;
                // Runs before the check on selectedRow_, so the row's mark is cleared even when no
                // row is recorded as selected.
                masterList->unmarkRow();
                if (masterList->selectedRow_ == -1 || !masterList->tableView_) return;
                masterList->tableView_->deselectRowAtIndexPath(NSIndexPath::indexPathForRow(masterList->selectedRow_, 0),
                                                               false);
            },
        .makeHomeScreen = []() -> std::shared_ptr<UIViewController> {
            return std::make_shared<UINavigationController>(std::make_shared<PhotoViewController>(std::string("PhotoView")));
        },
    });
}

// The password leaves the keychain; the account stays for the sign-in screen.
void RootViewController::realLoginOut_root() {
    AppContextManagement& session = app();
    session.setLoginType("0");
    // Called while the session still holds its account and password; the lines below clear both.
    RememberedSession::forgetPassword(session);
    progressHUD_->hide(true);
    session.setPassWord(std::nullopt);
    session.setUserID(std::nullopt);
    session.setRealUserID(std::nullopt);
    settingSpaceAnimateFlag = true;
    rootSpaceAnimateFlag = true;
    session.setIsLogoff(true);
    // Its next tick clears the strip's title and bar.
    if (myMusicController_) myMusicController_->followPlayback();
    Common::sharedManager().returnToHomeScreen();
    // The new home screen may lie over the header, so it is raised after the switch and not
    // before.
    keepHeaderOnTop();
}

}  // namespace velora::app
