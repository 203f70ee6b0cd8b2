/*
 * Runs the real application in this process, signed in to a cloud server of its own, and pictures
 * its main window in several states. The constructor starts the server; writeScreens then saves
 * the session's settings, launches, queues downloads that stall part way, and takes the pictures.
 * The order of the pictures matters: the first pins the clock, the later ones move on from the
 * state it left, and the last unpins it. The destructor puts the saved settings back, so the
 * application's state lasts as long as this object.
 */
#include "tools/screens/ApplicationScene.h"

#include <chrono>

#include "CloudClient/int/framework/Config.h"
#include "Classes/ApplicationHooks.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/shell/CellularTransferPrompt.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkFlagsSource.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/tables/UITableViewCell.h"

namespace velora::screens {

namespace {

using app::AppContextManagement;
using app::RootViewController;

// The loopback sends pieces of 16 KiB; the first download holds at 40 %.
constexpr std::int64_t kPiece = 16'384;
// 163,840 bytes, of which 65,536 pass before the hold: 65,536 / 163,840 = 0.4, the share that
// queueHeldDownloads waits for. Change the size, the hold and the share together, or that wait no
// longer matches the point where the download stops.
constexpr std::int64_t kDownloadSize = 10 * kPiece;
constexpr std::int64_t kHeldAt = 4 * kPiece;
constexpr float kHeldShare = 0.4f;
struct Download {
    const char* name;
    const char* suffix;
    TransferType type;
};
constexpr Download kDownloads[ApplicationScene::kHeldDownloads] = {
    {"夏日旅行.mp4", "mp4", TransferTypeVideo}, {"会议纪要.doc", "doc", TransferTypeDocument},
    {"全家福.jpg", "jpg", TransferTypePhoto}};
// Also tells writePopover which of the master list's two popovers to expect.
constexpr int kUploadChoiceRow = 8;
// The header reloads a second after the sign-in; the used-space bar then
// sweeps down from full, 0.003 every 15 ms.
constexpr double kSettleSeconds = 4.5;
// The same 15 ms as the bar's sweep, so that one step of the clock makes about one move of the
// bar. In the 3.5 s left after the header's reload the bar can fall by about 233 x 0.003 = 0.7.
constexpr double kStepSeconds = 0.015;

AppContextManagement& session() { return AppContextManagement::shareAppContextManagement(); }
UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
app::Downloader& downloader() { return app::Downloader::sharedDownloaderWithTarget(nullptr); }

// A key that held nothing before is removed rather than stored, so that it reads as unset again.
void putValue(const Value& value, const char* key) {
    if (value.isNil()) {
        defaults().removeObjectForKey(key);
    } else {
        defaults().setObject(value, key);
    }
}

}  // namespace

// The server runs before the cloud service is built on it. The token given to the account here is
// the one useOwnAccount later copies into the configuration, so the two agree.
ApplicationScene::ApplicationScene(ScreensLoopback& loopback, SceneClock& clock) : loopback_(loopback), clock_(clock) {
    server_.start();
    cloud_ = std::make_unique<CloudService>(server_);
    cloud_->account().setCredentials(kAccount, testserver::CloudAccount::kDefaultToken);
}

// The application is taken down while its server still runs, and the held downloads are let go
// before the server stops.
ApplicationScene::~ApplicationScene() {
    putBack();
    cloud_->releaseDownloads();
    server_.stop();
}

// Each step is called before its && with the result so far, so a failed picture does not skip the
// later ones, and the last step, which unpins the clock, is still reached.
bool ApplicationScene::writeScreens(const Writer& write) {
    useOwnAccount();
    launchSignedIn();
    queueHeldDownloads();
    bool written = writeSignedIn(write);
    written = writePopover(write, kUploadChoiceRow, "application-upload-menu.png") && written;
    written = writePopover(write, RootViewController::kTransferRow, "application-transfers.png") && written;
    written = writeOffline(write) && written;
    return writeCellularPrompt(write) && written;
}

void ApplicationScene::useOwnAccount() {
    Config& config = Config::getInstance();
    // Filled by position and before anything below is overwritten. A new saved value needs the
    // same place here as in the struct, and its own line in putBack.
    former_ = {config.strOseServer(),
               config.strMobileNumber(),
               config.strAasToken(),
               session().userID(),
               session().guestUser(),
               session().loginType(),
               session().online(),
               session().diskSize(),
               session().freeDiskSize(),
               defaults().objectForKey(app::BackupSettings::kAutomaticSynchronizationKey),
               defaults().objectForKey(app::BackupSettings::kNewImageBackupKey)};
    // From here on the client's requests go to this scene's own server.
    config.setStrOseServer(server_.baseUrl() + Config::kCloudRoot);
    config.setStrMobileNumber(kAccount);
    config.setStrAasToken(cloud_->account().token());

    // As a sign-in leaves the session and what it remembers.
    session().setUserID(std::string(kAccount));
    session().setGuestUser("1");
    session().setLoginType("1");
    session().setOnline("1");
    session().setDiskSize(std::string(kDiskSize));
    session().setFreeDiskSize(std::string(kFreeDiskSize));
    defaults().setObject(Value("0"), app::QuindleforIpadAppDelegate::kFirstNewUserKey);
    defaults().setObject(Value(kAccount), app::Common::kUserNameKey);
    defaults().setObject(Value(kPreviousLaunch), RootViewController::kLastLaunchKey);
    // Another scene's backup run would count on the badge.
    defaults().setInteger(0, app::BackupSettings::kAutomaticSynchronizationKey);
    defaults().setInteger(0, app::BackupSettings::kNewImageBackupKey);
}

// Takes down what is visible first, then the application, then the shared master list, and only
// then restores the network and the settings, so that the scene's own screens are gone when the
// old values return.
void ApplicationScene::putBack() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    if (delegate_) {
        if (const auto window = delegate_->window()) {
            window->setRootViewController(nullptr);
            window->setHidden(true);
        }
        UIApplication::sharedApplication().resetLifeCycle();
        delegate_.reset();
    }
    // The shared master list outlives the window, and it answers the
    // network's return by restoring the transfers: those of later scenes.
    RootViewController::releaseShared();
    loopback_.setNetworkUp(true);
    Config& config = Config::getInstance();
    config.setStrOseServer(former_.server);
    config.setStrMobileNumber(former_.mobileNumber);
    config.setStrAasToken(former_.aasToken);
    session().setUserID(former_.userID);
    session().setGuestUser(former_.guestUser);
    session().setLoginType(former_.loginType);
    session().setOnline(former_.online);
    session().setDiskSize(former_.diskSize);
    session().setFreeDiskSize(former_.freeDiskSize);
    putValue(former_.automaticBackup, app::BackupSettings::kAutomaticSynchronizationKey);
    putValue(former_.newImageBackup, app::BackupSettings::kNewImageBackupKey);
}

// The launch as the program runs it, hooks first, then the start-up that
// the sign-in screen runs on a sign-in.
void ApplicationScene::launchSignedIn() {
    app::ApplicationHooks::install();
    UIApplication& application = UIApplication::sharedApplication();
    // The application object is shared by the process, so its life cycle is reset before this
    // launch, and again in putBack for whoever launches next.
    application.resetLifeCycle();
    delegate_ = std::make_shared<app::QuindleforIpadAppDelegate>();
    application.launch(delegate_, *Dict::make());
    ScreensLoopback::runFor(50);
    // This controller is never presented: it is made only to run the start-up, and this
    // statement's own reference to it ends with the statement.
    std::make_shared<app::UserLoginViewController>(app::UserLoginViewController::kNibName)->loginSuccess();
    ScreensLoopback::runFor(50);
}

// One after the other, so that the list's order is the same on every run:
// the first runs until the loopback holds it, the others wait behind it.
void ApplicationScene::queueHeldDownloads() {
    auto& store = cloud_->store();
    // Set before the first download is queued, so that the download cannot run past the holding
    // point.
    cloud_->holdDownloadsAfter(kHeldAt);
    std::size_t queued = 0;
    for (const Download& download : kDownloads) {
        const std::string id =
            store.addContent(store.topCatalogID(), download.name, Bytes(kDownloadSize, 0x5a)).value.contentID;
        downloader().addDownloadInfo(std::make_shared<DownloaderInfo>(
            Paths::documentsDirectory() + "/" + download.name, kAccount, id, kDownloadSize,
            Common::sharedManager().getLogoBySuffix(download.suffix), download.type));
        downloader().download();
        ++queued;
        // Waits for two things: the running download has reached 40 %, and the queue counts all
        // those added so far. On the second and third rounds the first still holds at its 40 %, so
        // the count is what the wait is for.
        ScreensLoopback::pumpUntil([queued] {
            const auto running = downloader().runningTask();
            return running && running->progressed() >= kHeldShare && downloader().taskCount() == queued;
        });
    }
}

void ApplicationScene::advance(double seconds) {
    // Time moves in whole steps, so the total may overshoot a little: for 0.5 s, 33 steps make
    // 0.495, and a 34th brings it to 0.51.
    for (double passed = 0; passed < seconds; passed += kStepSeconds) {
        clock_.step(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kStepSeconds)));
        ScreensLoopback::runFor(1);
    }
}

// Presses the first button found directly in the row's content view, on touch down, as no touch up
// follows. False when the table, the row's cell or such a button is absent.
bool ApplicationScene::tapRow(int row) {
    const auto& table = RootViewController::shareRootViewController()->tableView();
    const auto cell = table ? table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)) : nullptr;
    if (!cell) return false;
    for (const auto& subview : cell->contentView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(subview)) {
            button->sendActionsForControlEvents(UIControlEventTouchDown);
            return true;
        }
    }
    return false;
}

bool ApplicationScene::writeSignedIn(const Writer& write) {
    // Stays pinned after this method returns; writeCellularPrompt unpins it.
    clock_.pin();
    advance(kSettleSeconds);
    const auto master = RootViewController::shareRootViewController();
    // The bar moves by 0.003, so it may come to rest just above the exact share. The margin of
    // 0.005 accepts one such step but not two. A bar still sweeping gives no picture and a false
    // result.
    const bool settled = !master->isSweeping() && master->usedSpace()->progress() <= kUsedShare + 0.005f;
    return settled && write("application.png", *delegate_->window());
}

bool ApplicationScene::writePopover(const Writer& write, int row, const std::string& fileName) {
    if (!tapRow(row)) return false;
    advance(0.5);
    const auto master = RootViewController::shareRootViewController();
    // Asked for only after the tap and the half second, when the popover should be up.
    const auto popover = row == kUploadChoiceRow ? master->takePhotoUploadPopover() : master->upDownloadPopover();
    const bool written = popover && popover->isPopoverVisible() && write(fileName, *delegate_->window());
    // Closed even when the picture failed, so that it does not cover the next one.
    if (popover) popover->dismissPopoverAnimated(false);
    // The master list takes the next touch a second later.
    advance(1.0);
    return written;
}

bool ApplicationScene::writeOffline(const Writer& write) {
    loopback_.setNetworkUp(false);
    advance(0.5);
    // The mark in the name label proves that the application has noticed the loss; without it no
    // picture is written.
    const bool offline = RootViewController::shareRootViewController()->name()->text().find("（离线）") != std::string::npos;
    const bool written = offline && write("application-offline.png", *delegate_->window());
    // Back up whatever the result, so that the cellular prompt starts from a working network.
    loopback_.setNetworkUp(true);
    advance(0.5);
    return written;
}

bool ApplicationScene::writeCellularPrompt(const Writer& write) {
    // Reachable, but over the cellular network: the state in which the application asks before it
    // transfers.
    loopback_.setNetworkFlags(kReachabilityFlagReachable | kReachabilityFlagIsWWAN);
    advance(0.5);
    const auto& alerts = UIAlertView::visibleAlerts();
    // Exactly one alert with this text: a second alert would spoil the picture. The prompt is left
    // open here, and putBack dismisses it.
    const bool prompted = alerts.size() == 1 && alerts.front()->message() == app::CellularTransferPrompt::kMessage;
    const bool written = prompted && write("application-2g.png", *delegate_->window());
    clock_.unpin();
    return written;
}

}  // namespace velora::screens
