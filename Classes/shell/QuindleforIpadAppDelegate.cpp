/*
 * Wires the process together at launch: crash handlers, then the split view, the session's
 * restored lists and device token, and near the end the visible window and the photo library
 * watch. What the launch restores, later callbacks write back: the play list on resigning active,
 * the photo list on entering the background. Both lists live in AppContextManagement while running
 * and are stored through Common. Network and library changes arrive as notifications and go to the
 * helper objects built in the constructor. The device token has a single path, useDeviceToken,
 * whether it comes from the session, the settings or the platform.
 */
#include "Classes/shell/QuindleforIpadAppDelegate.h"

#include <algorithm>
#include <chrono>

#include "CloudClient/int/framework/Config.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/crash/NdUncaughtExceptionHandler.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/sharing/microblog/MbShareKit.h"
#include "Classes/shell/CellularTransferPrompt.h"
#include "Classes/shell/DownloadToLibrarySaver.h"
#include "Classes/shell/LibraryChangeBackupScan.h"
#include "Classes/shell/NonrotatingImagePickers.h"
#include "Classes/shell/UINavigationControllerKeyboardDismiss.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/PushTokenSettings.h"
#include "Classes/shell/RootViewController.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

QuindleforIpadAppDelegate::QuindleforIpadAppDelegate()
    : cellularTransferPrompt_(std::make_shared<CellularTransferPrompt>()),
      downloadToLibrarySaver_(std::make_shared<DownloadToLibrarySaver>()),
      libraryChangeBackupScan_(std::make_shared<LibraryChangeBackupScan>()) {
    // Both installs run in the constructor, so they are in place before the launch builds its
    // first navigation controller.
    NonrotatingImagePickers::install();
    UINavigationControllerKeyboardDismiss::install();
}

// The observers registered below capture a bare this, so they must be gone before the object is; a
// notification after that would call into freed memory.
QuindleforIpadAppDelegate::~QuindleforIpadAppDelegate() { NotificationCenter::defaultCenter().removeObserver(this); }

bool QuindleforIpadAppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication& application, const Dict&) {
    application.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                                   UIRemoteNotificationTypeAlert);
    application.setApplicationIconBadgeNumber(0);
    NDRecordStatistics::eventStatisticsBegan(kLaunchStatisticsEvent);
    // A run that ended during a movie pick left its copy behind.
    UIImagePickerController::removeLeftoverCopies();
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    application.beginReceivingRemoteControlEvents();
    application.setStatusBarStyle(UIStatusBarStyle::BlackTranslucent);
    // Without sound the application still runs: both answers are ignored.
    AudioSession::sharedInstance().setCategory(std::string(AudioSession::kCategoryPlayback));
    AudioSession::sharedInstance().setActive(true);
    // The exception handler and the signal handlers go in before any view is built, so that a
    // crash during the rest of the launch already meets them.
    NdUncaughtExceptionHandler::setDefaultHandler();
    installUnCaughtExceptionHandler();
    buildSplitView();
    // Has to come before the window is shown: the home screen has the same key and decides on the
    // first-run guide each time it is about to show.
    markFirstLaunch();
    watchReachability();
    restoreCachedPhotoList();
    restorePlayList();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // The session's own token wins and the settings' default only fills a missing one. A token the
    // platform delivers later replaces either through the same call.
    useDeviceToken(session.deviceToken().value_or(PushTokenSettings::shared().defaultDeviceToken));
    splitViewController_->setMasterColumnWidth(kMasterColumnWidth);
    window_->setRootViewController(splitViewController_);
    downloadToLibrarySaver_->observeFinishedDownloads();
    window_->makeKeyAndVisible();
    probePhotoLibraryAccess();
    watchPhotoLibrary();
    return true;
}

void QuindleforIpadAppDelegate::buildSplitView() {
    // make() also registers this list as the shared one, so callers of shareRootViewController
    // reach the list in the split view and not a second one.
    const auto masterList = RootViewController::make();
    rootNavCtrl_ = std::make_shared<UINavigationController>(masterList);
    const auto homeScreen = std::make_shared<PhotoViewController>(kHomeScreenNibName);
    // This is the detail side of the launch only. The master list puts a new navigation controller
    // there for each screen it opens, so detailNavCtrl_ need not be the one on display later.
    detailNavCtrl_ = std::make_shared<UINavigationController>(homeScreen);
    splitViewController_ = std::make_shared<UISplitViewController>();
    // The order matters: the master list reads index 1 as the detail side and puts its own
    // navigation controller back at index 0.
    splitViewController_->setViewControllers({rootNavCtrl_, detailNavCtrl_});
    splitViewController_->setDelegate(std::dynamic_pointer_cast<UISplitViewControllerDelegate>(masterList));
}

// The home screen shows the first-run guide while the value is "1".
void QuindleforIpadAppDelegate::markFirstLaunch() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Only a missing value is filled in. On a first launch "1" is written; on a later one whatever
    // is stored stays, so a guide already dealt with is not brought back here.
    if (!defaults.objectForKey(kFirstNewUserKey).isNil()) return;
    defaults.setObject(Value("1"), kFirstNewUserKey);
    defaults.synchronize();
}

void QuindleforIpadAppDelegate::watchReachability() {
    // The observer is registered before the notifier starts, so that a change reported right at
    // the start is not lost.
    NotificationCenter::defaultCenter().addObserver(
        this, kNetworkReachabilityChangedNotification, nullptr, [this](const Notification& changed) {
            // The cast is unchecked: whoever posts this notification must pass a Reachability as
            // its sender, or null, which counts as no network.
            const auto* reachability = static_cast<const Reachability*>(changed.sender);
            cellularTransferPrompt_->reachabilityChanged(reachability ? reachability->currentReachabilityStatus()
                                                                      : ReachabilityStatusNone);
        });
    internetReach_ = Reachability::reachabilityForInternetConnection();
    // Without a reachability object nothing is started, and the prompt then hears of no changes
    // from this notifier.
    if (internetReach_) internetReach_->startNotifier();
}

void QuindleforIpadAppDelegate::restoreCachedPhotoList() {
    // The stored entries are copied into a fresh array, so the session gets a list of its own, and
    // an empty one rather than null when nothing was stored.
    const ArrayRef cached = Array::make();
    const ArrayRef stored = Common::sharedManager().readPic();
    for (std::size_t i = 0; stored && i < stored->size(); ++i) cached->push(stored->get(i));
    AppContextManagement::shareAppContextManagement().setCachPicArray(cached);
}

void QuindleforIpadAppDelegate::restorePlayList() {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // The session is first given an empty list if it has none, so later code finds one even when
    // nothing is stored. A stored list replaces it only if it has entries.
    if (!session.playLocalMusic()) session.setPlayLocalMusic(Array::make());
    const ArrayRef stored = Common::sharedManager().getLocalMusicList();
    if (stored && !stored->empty()) session.setPlayLocalMusic(stored);
}

// The client library's device id is always the MD5 of the token text.
void QuindleforIpadAppDelegate::useDeviceToken(const std::string& token) {
    // Token and device id are set in one place so that they cannot drift apart; setting the
    // session's token elsewhere would leave the id belonging to the old one.
    AppContextManagement::shareAppContextManagement().setDeviceToken(token);
    Config::getInstance().setStrDeviceID(md5(token));
}

// Writing no picture makes the platform ask for photo access at first launch.
void QuindleforIpadAppDelegate::probePhotoLibraryAccess() {
    AssetsLibrary().writeImageToSavedPhotosAlbum(nullptr, nullptr, [](const std::string&, const ErrorRef&) {});
}

void QuindleforIpadAppDelegate::watchPhotoLibrary() {
    // The folder does the watching and posts the change; the observer below only passes it on to
    // the backup scan, which is armed on entering the background.
    PhotoLibraryFolder::shared()->startWatching();
    NotificationCenter::defaultCenter().addObserver(this, PhotoLibraryFolder::kChangedNotification, nullptr,
                                                    [this](const Notification&) {
                                                        libraryChangeBackupScan_->assetsLibraryDidChange();
                                                    });
}

void QuindleforIpadAppDelegate::applicationWillResignActive(UIApplication&) {
    // Without a launch there is no list to save, and the stored one stays.
    if (const ArrayRef list = AppContextManagement::shareAppContextManagement().playLocalMusic()) {
        Common::sharedManager().saveLocalMusicList(list);
    }
}

void QuindleforIpadAppDelegate::applicationDidEnterBackground(UIApplication&) {
    // The transfer queues and lists are saved here because the system may end a background process
    // without another call.
    CloudModelControl::defaultCloudModelControl().saveFiles();
    Uploader::sharedUploaderWithTarget().saveTaskInfo();
    Downloader::sharedDownloaderWithTarget(nullptr).saveTaskInfo();
    // A null list means the launch never restored one; skipping the save then keeps the stored
    // photos from being overwritten.
    if (const ArrayRef photos = AppContextManagement::shareAppContextManagement().cachPicArray()) {
        Common::sharedManager().savePic(photos);
    }
    libraryChangeBackupScan_->arm();
}

void QuindleforIpadAppDelegate::applicationDidBecomeActive(UIApplication& application) {
    application.setApplicationIconBadgeNumber(0);
    // The notice goes out 1.5 seconds after activation, from the main run loop. The weak pointer
    // only checks that the delegate still exists; each activation schedules a notice of its own.
    RunLoop::main().performAfter(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kWeiboInspectionDelay)),
        [weak = weak_from_this()] {
            if (weak.lock()) NotificationCenter::defaultCenter().post(kWeiboInspectionNotification);
        });
    // Backup tasks are started only while the transfer state reads false.
    if (!Common::sharedManager().transmissionManagementTaskStateReturn()) Common::sharedManager().startBackupTask();
}

bool QuindleforIpadAppDelegate::applicationHandleOpenURL(UIApplication&, const Url& url) {
    // The platform is told the URL was handled whatever the share kit made of it.
    MbShareKit::mainShare().handleOpenURL(url);
    return true;
}

// The token's text is the platform's description of its bytes without the
// angle brackets and blanks.
void QuindleforIpadAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                                             const Bytes& deviceToken) {
    // For the bytes 3c 9e 1f 0a 7b the description is "<3c9e1f0a 7b>" and the token text becomes
    // "3c9e1f0a7b". The digits must stay exactly as they are, because the device id is a hash of
    // this text.
    std::string text = Value(deviceToken).description();
    std::erase_if(text, [](char c) { return c == '<' || c == '>' || c == ' '; });
    useDeviceToken(text);
}

std::string QuindleforIpadAppDelegate::md5(std::string_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text; "ab", NUL, "cd" is hashed as
    // "ab". Changing the cut or the letter case would change the device id.
    const std::string_view beforeNul = text.substr(0, text.find('\0'));
    return crypto::Hex::encode(crypto::Digest::md5(crypto::Digest::bytesOf(beforeNul)), crypto::Hex::Case::Lower);
}

void QuindleforIpadAppDelegate::installUnCaughtExceptionHandler() { InstallCrashSignalHandlers(); }

void QuindleforIpadAppDelegate::startFailedBackupTask() {
    // Both conditions are read at the time of the call, so a user signing in or a switch turned on
    // later needs another call.
    if (AppContextManagement::shareAppContextManagement().userID() && BackupSettings::isOn()) {
        Common::sharedManager().startBackupTask();
    }
}

bool QuindleforIpadAppDelegate::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return orientation == UIInterfaceOrientation::LandscapeRight ||
           orientation == UIInterfaceOrientation::LandscapeLeft;
}

}  // namespace velora::app
