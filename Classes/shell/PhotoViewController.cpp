/*
 * Decides whenever the home screen is about to appear whether to show the first-run guide, restore
 * an offline session, start the work of a signed-in one or ask for a sign-in. Apart from that,
 * loginAgain retries the session's account, and the reply reaches updataLoginValue, which
 * completes the sign-in, tries once more or shows an alert. Both paths read and write the shared
 * AppContextManagement session and reload the transfer queues. loginAgain has to run first, as it
 * creates the request that the retry and the reply handling use.
 */
#include "Classes/shell/PhotoViewController.h"

#include "Classes/media/DetailListSupport.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/CrashLogUpload.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "Classes/sharing/CloudsRecommendManagement.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"

namespace velora::app {

namespace {

constexpr CGRect kLoadingFrame{{0, 0}, {1024, 768}};
constexpr int kSignInAgainButtonIndex = 1;
constexpr int kRetryPortalReply = 1000;
constexpr int kRetryTokenReply = 1010;

AppContextManagement& photoSession() { return AppContextManagement::shareAppContextManagement(); }

// An absent key becomes nullopt and not an empty string, so a session restored without an account
// still counts as having no user.
OptionalText storedText(const std::string& key) {
    const Value value = UserDefaults::standardUserDefaults().stringForKey(key);
    return value.isString() ? OptionalText(value.string()) : std::nullopt;
}

// Any other status of a portal reply, 500 for example, brings no alert and leaves the session's
// online state as it was.
bool refusesPortalSignIn(int status) { return status == 400 || status == 401 || status == 421 || status == -1; }

}  // namespace

PhotoViewController::PhotoViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

void PhotoViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("toolbar", toolbar_);
}

void PhotoViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // A fresh view load allows updataLoginValue one automatic retry again.
    loginCount_ = 0;
    progressHUD_ = std::make_shared<ProgressHUD>(kLoadingFrame);
    progressHUD_->setCenter(view()->center());
    progressHUD_->setLabelText(kLoadingText);
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(progressHUD_);
    // The callback holds the overlay weakly, so a report that ends after the overlay has gone does
    // nothing.
    crashLog_ = CrashLogUpload::create(CrashLogUpload::kHomeScreenPrefix, [hud = std::weak_ptr(progressHUD_)](bool shown) {
        if (auto overlay = hud.lock()) shown ? overlay->show(true) : overlay->hide(true);
    });
}

void PhotoViewController::debugfileAtPhoto() {
    if (crashLog_) crashLog_->debugfile();
}

void PhotoViewController::viewWillAppear(bool /*animated*/) {
    // Each step returns true once it has dealt with the appearance, and the order matters: the
    // guide comes before any session work, and restoreOffline sets the user ID that startSignedIn
    // would test. This runs at every appearance, so the steps must bear repetition.
    if (presentFirstRunGuide() || restoreOffline() || startSignedIn()) return;
    presentSignIn();
}

bool PhotoViewController::presentFirstRunGuide() {
    // A missing key also differs from "1", so the guide needs an explicit "1" in the defaults.
    if (storedText(kFirstRunKey) != "1") return false;
    newUser_ = std::make_shared<NewUserGuideViewController>(NewUserGuideViewController::kNibName);
    presentFromSplitView(newUser_);
    return true;
}

// The password comes from the keychain; the user defaults never hold it.
bool PhotoViewController::restoreOffline() {
    // Restoring needs both a missing network and the login flag, which loginSuccess stores.
    // Otherwise the next step of viewWillAppear decides.
    if (UpDownloaderCommon::hasNetWork() || !UserDefaults::standardUserDefaults().boolForKey(Common::kLoginTypeKey)) {
        return false;
    }
    AppContextManagement& restored = photoSession();
    // Read first because the account name is the key to the keychain entry. With no account the
    // password is cleared too.
    const OptionalText account = storedText(Common::kUserNameKey);
    restored.setUserID(account);
    restored.setPassWord(account ? RememberedPassword::read(*account) : std::nullopt);
    // Anything but "1" lets a later loginAgain go ahead.
    restored.setOnline("0");
    restored.setPhotoCatalogID(storedText("PhotoCatalogID"));
    restored.setVideoCatalogID(storedText("VideoCatalogID"));
    restored.setMusicCatalogID(storedText("MusicCatalogID"));
    restored.setDocCatalogID(storedText("DocCatalogID"));
    restored.setFreeDiskSize(storedText("FreeDiskSize"));
    restored.setDiskSize(storedText("DiskSize"));
    restored.setLoginType("1");
    // Here true means that the queues have already been reloaded, so further offline appearances
    // skip it. updataLoginValue sets it back to false, and the next offline restore reloads them
    // again.
    if (!isFirstAppear_) {
        isFirstAppear_ = true;
        Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
        Uploader::sharedUploaderWithTarget(this).reloadUploadData();
    }
    RootViewController::shareRootViewController()->checkLoginType();
    return true;
}

// Returns false just when there is no user, which leads to the sign-in screen. A user with another
// login type still gets true, but no folders and no recommendation.
bool PhotoViewController::startSignedIn() {
    if (!photoSession().userID()) return false;
    if (photoSession().loginType() == "1") {
        creatSynDir();
        // The delayed call holds the controller weakly, so nothing happens if it has gone by then.
        RunLoop::main().performAfter(seconds(kRecommendDelay), [weak = weak_from_this()] {
            if (auto self = std::dynamic_pointer_cast<PhotoViewController>(weak.lock())) self->displayRecommend();
        });
    }
    return true;
}

void PhotoViewController::presentSignIn() {
    presentFromSplitView(std::make_shared<UserLoginViewController>(UserLoginViewController::kNibName));
}

void PhotoViewController::presentFromSplitView(const std::shared_ptr<UIViewController>& screen) {
    const auto splitView = splitViewController();
    if (!splitView) return;
    // The screen gets a navigation controller of its own, which the guide needs later to push the
    // sign-in screen.
    splitView->presentViewController(std::make_shared<UINavigationController>(screen), false);
}

void PhotoViewController::creatSynDir() {
    if (!photoSession().userID()) return;
    SyncFolders::create();
}

void PhotoViewController::displayRecommend() {
    CloudsRecommendManagement& recommendation = CloudsRecommendManagement::shareCloudsRecommendManagement();
    recommendation.setRootViewController(weak_from_this());
    recommendation.cloudsRecommendEvent(true);
}

void PhotoViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // The outlet is released with the unloaded view; loading the nib again connects a new toolbar.
    toolbar_ = nullptr;
}

bool PhotoViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void PhotoViewController::showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    DetailListSupport::insertRootPopoverItem(toolbar_.get(), item);
}

void PhotoViewController::invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    DetailListSupport::removeRootPopoverItem(toolbar_.get(), item);
}

void PhotoViewController::loginAgain() {
    if (photoSession().online() == "1") return;
    // One request is created and then reused by every retry. Its delegate must be set before the
    // first attempt, as the reply comes back through it.
    if (!login_) {
        login_ = LoginRequest::create();
        login_->setLoginDelegate(std::dynamic_pointer_cast<PhotoViewController>(shared_from_this()));
    }
    retrySignIn();
}

// Uses login_ unchecked, so loginAgain must have created it. The credentials are read afresh from
// the session at each attempt.
void PhotoViewController::retrySignIn() { login_->testLogin(photoSession().userID(), photoSession().passWord()); }

void PhotoViewController::updataLoginValue(int type, int status) {
    // Done for every reply, successful or not, so the next offline restore reloads the queues.
    isFirstAppear_ = false;
    AppContextManagement& signedIn = photoSession();
    if (type == kRetryTokenReply && status == 0) {
        signedIn.setGuestUser("1");
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        const OptionalText account = signedIn.userID();
        // Without an account an empty Value is stored in place of the old name, so a later offline
        // restore does not pick up the previous user.
        defaults.setObject(account ? Value(*account) : Value(), Common::kUserNameKey);
        defaults.synchronize();
        // Saved under the account name, which is where restoreOffline looks it up.
        if (account && signedIn.passWord()) RememberedPassword::save(*account, *signedIn.passWord());
        signedIn.setOnline("1");
        login_->getUserDiskInfoByUserID(account);
        loginSuccess();
    } else if (type == kRetryTokenReply) {
        // The first token failure raises the count from 0 to 1 and tries again; a second finds 1
        // and ends without an alert, so a lasting failure cannot loop.
        if (loginCount_ <= 0) {
            ++loginCount_;
            retrySignIn();
        }
    } else if (type == kRetryPortalReply && refusesPortalSignIn(status)) {
        // The session is put offline before the alert appears, so the user who chooses to keep
        // browsing needs no further handling.
        signedIn.setGuestUser("0");
        signedIn.setOnline("0");
        auto alert = std::make_shared<UIAlertView>(
            kSignInAgainTitle, kSignInAgainMessage,
            std::dynamic_pointer_cast<PhotoViewController>(shared_from_this()), kKeepBrowsingTitle,
            std::vector<std::string>{kSignInAgainButton});
        // The tag is how alertViewClickedButtonAtIndex recognises this alert.
        alert->setTag(kSignInAgainAlertTag);
        alert->show();
    }
}

// Stores the flag that restoreOffline tests and the login type that startSignedIn tests. The
// session is marked online before the queues reload, so the reload already finds the new state.
void PhotoViewController::loginSuccess() {
    RootViewController::shareRootViewController()->showAccount(true);
    UserDefaults::standardUserDefaults().setObject(Value("1"), Common::kLoginTypeKey);
    photoSession().setLoginType("1");
    photoSession().setOnline("1");
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    Uploader::sharedUploaderWithTarget(this).reloadUploadData();
    Common::readPhotoURL();
}

void PhotoViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // The cancel button has index 0 and the sign-in button 1. Any other answer leaves the user on
    // the home screen.
    if (alertView.tag() == kSignInAgainAlertTag && buttonIndex == kSignInAgainButtonIndex) presentSignIn();
}

}  // namespace velora::app
