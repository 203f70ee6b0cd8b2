/*
 * Signs in with a password from the environment and then brings the application into its signed-in
 * state. viewDidAppear sends the request with this screen as its delegate, and the outcome comes
 * back through updataLoginValue. Success runs signedIn, which stores the account and password, and
 * then loginSuccess, which reloads the transfer queues, closes the screen and schedules
 * startBackup. The account and password sent are kept in fields, so that what is stored is what
 * was signed in with.
 */
#include "Classes/shell/UserLoginViewController.h"

#include <cstdlib>

#include "Classes/session/AppContextManagement.h"
#include "Classes/session/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/RootViewController.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"

namespace velora::app {

namespace {

constexpr int kPortalSignIn = 1000;
constexpr int kServiceToken = 1010;
constexpr int kNoSuchAccount = 404;
constexpr const char* kAutoLoginKey = "autoLogin";
constexpr const char* kLoginTypeKey = "loginType";

// One value for all the screens, built at its first use, so it can be set before any screen
// exists.
std::optional<std::string>& signInAccount() {
    static std::optional<std::string> account;
    return account;
}

AppContextManagement& session() { return AppContextManagement::shareAppContextManagement(); }

}  // namespace

UserLoginViewController::UserLoginViewController(std::optional<std::string> nibName)
    : StandInViewController("登录", std::move(nibName)) {}

void UserLoginViewController::setSignInAccount(std::optional<std::string> account) {
    signInAccount() = std::move(account);
}

void UserLoginViewController::viewDidAppear(bool animated) {
    StandInViewController::viewDidAppear(animated);
    const char* password = std::getenv(kPasswordVariable);
    // login_ is never cleared here, so a screen that appears again, even after a failed sign-in,
    // sends no second request.
    if (!password || login_) return;
    // The account given by the program wins, then the configured number; with neither, the account
    // is the empty string.
    account_ = signInAccount().value_or(Config::getInstance().strMobileNumber().value_or(""));
    password_ = password;
    login_ = LoginRequest::create();
    login_->setLoginDelegate(std::dynamic_pointer_cast<UserLoginViewController>(shared_from_this()));
    login_->testLogin(account_, password_);
}

void UserLoginViewController::updataLoginValue(int type, int status) {
    // A status of -1 is a failure for every type, so it is tested first. Of the rest only two
    // pairs matter: 1010 with 0 signs in, and 1000 with 404 reports the missing account. Other
    // pairs change nothing.
    if (status == -1) {
        showAlert(kFailedMessage);
    } else if (type == kServiceToken && status == 0) {
        signedIn();
    } else if (type == kPortalSignIn && status == kNoSuchAccount) {
        showAlert(kNoAccountMessage);
    }
}

// The password goes to the keychain only; the user defaults keep the account.
void UserLoginViewController::signedIn() {
    session().setGuestUser("");
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value("1"), kAutoLoginKey);
    defaults.setObject(Value(account_), Common::kUserNameKey);
    defaults.synchronize();
    RememberedPassword::save(account_, password_);
    // The session gets its user before loginSuccess reloads the queues.
    session().setUserID(account_);
    session().setPassWord(password_);
    login_->getUserDiskInfoByUserID(account_);
    loginSuccess();
}

void UserLoginViewController::loginSuccess() {
    // Called while the guest user is still the empty string set by signedIn, and before the login
    // type is written below.
    RootViewController::shareRootViewController()->checkLoginType();
    session().setGuestUser("1");
    UserDefaults::standardUserDefaults().setObject(Value("1"), kLoginTypeKey);
    session().setOnline("1");
    session().setLoginType("1");
    UIApplication::sharedApplication().setStatusBarHidden(false);
    Uploader::sharedUploaderWithTarget(this).reloadUploadData();
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    Common::readPhotoURL();
    dismissViewControllerAnimated(true);
    // The screen goes with its presentation; the backup start keeps it.
    RunLoop::main().performAfter(seconds(kBackupDelay), [self = shared_from_this()] {
        std::static_pointer_cast<UserLoginViewController>(self)->startBackup();
    });
}

void UserLoginViewController::startBackup() {
    // Asked when the delay has run out, not at the sign-in, so a network lost in between stops the
    // backup from starting.
    if (BackupSettings::isOn() && UpDownloaderCommon::isHaveNetWork() && UpDownloaderCommon::allowUploadBackup()) {
        Common::sharedManager().startBackupOperation();
    }
}

void UserLoginViewController::showAlert(const std::string& message) {
    std::make_shared<UIAlertView>(kAlertTitle, message, std::weak_ptr<UIAlertViewDelegate>(), kOkTitle,
                                  std::vector<std::string>{})
        ->show();
}

}  // namespace velora::app
