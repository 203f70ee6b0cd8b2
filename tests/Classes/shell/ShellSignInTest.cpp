// The home screen's sign-ins against the loopback sign-in chain: the sign-in
// screen's own sign-in while VELORA_PASSWORD is set, and the home
// screen's own re-sign-in, started directly (nothing in the application
// starts it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/transport/QuietNetwork.h"
#include "support/app/SignInChainFixture.h"

using namespace velora;
using namespace velora::app;

namespace {

// Tests that need screens call show() after choosing the environment and session. The others call
// the home screen directly and never create a window.
class ShellSignInTest : public testsupport::SignInChainFixture {
protected:
    // This is the one shared session, so its values outlive a test. SetUp clears what a sign-in
    // writes before the test, and TearDown clears it again for the next one.
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();
    // Members are built before SetUp runs, so this controller exists before the resource path is
    // set. Its view is only put in a window by show().
    std::shared_ptr<PhotoViewController> home = std::make_shared<PhotoViewController>(PhotoViewController::kNibName);
    // Stays null until show() runs, which is why TearDown checks it first.
    std::shared_ptr<UIWindow> window;

    void SetUp() override {
        SignInChainFixture::SetUp();
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        // The simulated network reports itself reachable for the whole test. TearDown installs a
        // null source to take this one out again.
        platform::net::ManualNetworkFlagsSource::install(platform::net::kReachabilityFlagReachable);
        UserLoginViewController::setSignInAccount(subscriber.account);
        session.setLoginType(std::nullopt);
        session.setGuestUser(std::nullopt);
        session.setPassWord(std::nullopt);
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        // The environment belongs to the whole process. If the variable stayed set, a later test
        // that expects an empty form would find the program signing in by itself.
        unsetenv(UserLoginViewController::kPasswordVariable);
        UserLoginViewController::setSignInAccount(std::nullopt);
        RememberedPassword::forget(subscriber.account);
        platform::net::NetworkFlagsSource::install(nullptr);
        session.setUserID(std::nullopt);
        session.setOnline(std::nullopt);
        session.setLoginType(std::nullopt);
        session.setGuestUser(std::nullopt);
        session.setPassWord(std::nullopt);
        SignInChainFixture::TearDown();
    }

    // Places the home screen in a navigation controller as the second pane, mounts the split
    // controller in a new window and lets the network settle. A test may call it again after
    // replacing home, since the panes and the window are rebuilt each time.
    void show() {
        split->setViewControllers({std::make_shared<UIViewController>(), std::make_shared<UINavigationController>(home)});
        window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        window->setRootViewController(split);
        window->makeKeyAndVisible();
        testsupport::QuietNetwork::settle();
    }

    // Puts the session in the state of a known user who is offline. Online must be "0" here,
    // because loginAgain() sends nothing while it is "1".
    void signedInWith(const std::string& password) {
        session.setUserID(subscriber.account);
        session.setPassWord(password);
        session.setLoginType("0");
        session.setOnline("0");
    }

    static std::shared_ptr<UIAlertView> alertTagged(int tag) {
        for (const auto& alert : UIAlertView::visibleAlerts()) {
            if (alert->tag() == tag) return alert;
        }
        return nullptr;
    }

    // Gives null when nothing is presented, when the presented controller is not a navigation
    // controller, or when its top screen is of another type. A null result therefore also serves
    // as "not this screen".
    template <class Screen>
    std::shared_ptr<Screen> presented() const {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(split->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }
};

TEST_F(ShellSignInTest, WithThePasswordVariableTheSignInScreenSignsInAndClosesAndTheHomeScreenStarts) {
    // Set before show(), because the sign-in screen appears and acts while show() runs. The final
    // 1 overwrites a value already in the environment.
    setenv(UserLoginViewController::kPasswordVariable, subscriber.password.c_str(), 1);
    show();
    // Proves the screen did appear. Without this, the wait below for no presented controller could
    // be met by a screen that never opened.
    ASSERT_TRUE(presented<UserLoginViewController>());

    // Both conditions are needed, because the screen can close before the disk size reply arrives,
    // as the next test shows.
    ASSERT_TRUE(pumpUntil([&] { return !split->presentedViewController() && session.diskSize(); }));

    EXPECT_EQ(session.userID(), subscriber.account);
    EXPECT_EQ(session.online(), "1");
    EXPECT_EQ(session.loginType(), "1");
    EXPECT_EQ(session.guestUser(), "1");
    EXPECT_EQ(RememberedPassword::read(subscriber.account), subscriber.password);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.objectForKey("password"), Value()) << "the password stays out of the user defaults";
    EXPECT_EQ(defaults.stringForKey("userName"), Value(subscriber.account));
    EXPECT_EQ(defaults.stringForKey("loginType"), Value("1"));
    EXPECT_TRUE(alertMessages().empty());
}

// The screen goes a moment after it closes; a slow disk size reply is still stored, and the screen then goes.
TEST_F(ShellSignInTest, ADiskSizeThatRepliesAfterTheSignInScreenClosedIsStored) {
    setenv(UserLoginViewController::kPasswordVariable, subscriber.password.c_str(), 1);
    cloud->replyHold().hold("getDiskInfo");
    show();
    // A weak pointer, so the test itself does not keep the screen alive and the expiry check at
    // the end means something.
    const std::weak_ptr<UserLoginViewController> screen = presented<UserLoginViewController>();
    // One held reply together with a closed screen shows that closing does not wait for the disk
    // size.
    ASSERT_TRUE(pumpUntil([&] { return cloud->replyHold().holding() == 1 && !split->presentedViewController(); }));
    // Moves the test clock one second past the delay, so whatever the screen does after that delay
    // is due while the reply is still held.
    clock->advanceSeconds(UserLoginViewController::kBackupDelay + 1);
    ASSERT_TRUE(testsupport::QuietNetwork::settleExchanges(1));

    cloud->replyHold().release();
    ASSERT_TRUE(pumpUntil([&] { return session.diskSize().has_value(); }));
    EXPECT_TRUE(pumpUntil([&] { return screen.expired(); }));
}

TEST_F(ShellSignInTest, TheBackupStartsAfterTheSignInOnlyWhenASwitchIsOn) {
    setenv(UserLoginViewController::kPasswordVariable, subscriber.password.c_str(), 1);
    PhotoBackupControl& backup = Common::sharedManager().backupControl();
    // The backup control is shared between both rounds, so each round stops it at the start and at
    // the end. An operation left from one round would otherwise be counted in the other.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "backup on" : "backup off");
        backup.stopBackupOperation();
        UserDefaults::standardUserDefaults().setInteger(on ? 1 : 0, BackupSettings::kAutomaticSynchronizationKey);
        session.setUserID(std::nullopt);
        // The account is set again for each round's sign-in. The sign-out test below leaves this
        // step out, and there no second sign-in follows.
        UserLoginViewController::setSignInAccount(subscriber.account);
        home = std::make_shared<PhotoViewController>(PhotoViewController::kNibName);
        show();
        ASSERT_TRUE(pumpUntil([&] { return !split->presentedViewController() && session.online() == "1"; }));
        // With the switch off there is no event to wait for, so the test lets everything settle
        // before checking that no operation exists.
        settle();
        EXPECT_EQ(backup.imgSynUploadOperation() != nullptr, on);
        backup.stopBackupOperation();
        // Takes the split controller out of this round's window before the next show() mounts it
        // in a new one.
        window->setRootViewController(nullptr);
    }
}

// The program's own sign-in is made once: signing out leads to the sign-in
// screen, not straight back in.
TEST_F(ShellSignInTest, AfterASignOutThePasswordVariableSignsInNoMore) {
    setenv(UserLoginViewController::kPasswordVariable, subscriber.password.c_str(), 1);
    show();
    ASSERT_TRUE(pumpUntil([&] { return !split->presentedViewController() && session.diskSize(); }));
    window->setRootViewController(nullptr);

    // What the sign-out forgets.
    UserDefaults::standardUserDefaults().setObject(Value("0"), Common::kAutoLoginKey);
    RememberedPassword::forget(subscriber.account);
    session.setUserID(std::nullopt);
    // Counted after the first sign-in has finished, so a single further request would make the
    // later comparison fail.
    const std::size_t requestsBefore = server.recorder().requests().size();
    home = std::make_shared<PhotoViewController>(PhotoViewController::kNibName);
    show();
    settle();

    const auto screen = presented<UserLoginViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->userPassWord()->text(), "");
    EXPECT_EQ(server.recorder().requests().size(), requestsBefore);
    EXPECT_EQ(session.userID(), std::nullopt);
}

TEST_F(ShellSignInTest, WithoutThePasswordVariableTheSignInScreenWaitsWithAnEmptyForm) {
    show();
    settle();

    const auto screen = presented<UserLoginViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->userNameField()->text(), "");
    EXPECT_EQ(screen->userPassWord()->text(), "");
    EXPECT_TRUE(server.recorder().requests().empty());
    EXPECT_EQ(session.userID(), std::nullopt);
}

TEST_F(ShellSignInTest, TheReSignInRestoresTheSessionAndKeepsThePasswordInTheKeychain) {
    signedInWith(subscriber.password);

    // Called without show(): the re-sign-in works from the session values alone and needs no
    // window.
    home->loginAgain();
    ASSERT_TRUE(pumpUntil([&] { return session.online() == "1" && session.diskSize(); }));

    EXPECT_EQ(session.loginType(), "1");
    EXPECT_EQ(session.guestUser(), "1");
    EXPECT_EQ(RememberedPassword::read(subscriber.account), subscriber.password);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey("userName"), Value(subscriber.account));
    EXPECT_EQ(defaults.stringForKey("loginType"), Value("1"));
    EXPECT_EQ(defaults.objectForKey("password"), Value());
}

TEST_F(ShellSignInTest, ARefusedTokenIsAskedForOnceMoreOnly) {
    signedInWith(subscriber.password);
    home->loginAgain();
    ASSERT_TRUE(pumpUntil([&] { return session.online() == "1"; }));
    settle();
    const std::size_t firstChain = server.recorder().requests().size();

    // Back to offline, since a re-sign-in does nothing while online is "1".
    session.setOnline("0");
    // The first call raises the count from 0 to 1 and runs the sign-in again, so the request total
    // grows beyond firstChain.
    home->updataLoginValue(1010, 1);
    EXPECT_EQ(home->loginCount(), 1);
    ASSERT_TRUE(pumpUntil([&] { return session.online() == "1"; }));
    settle();
    const std::size_t withRetry = server.recorder().requests().size();
    EXPECT_GT(withRetry, firstChain);

    // The same arguments a second time leave the count at 1 and the request total at withRetry.
    home->updataLoginValue(1010, 1);
    settle();
    EXPECT_EQ(home->loginCount(), 1);
    EXPECT_EQ(server.recorder().requests().size(), withRetry);
}

TEST_F(ShellSignInTest, TheReSignInDoesNothingWhileOnline) {
    signedInWith(subscriber.password);
    // Overrides the "0" that signedInWith() has just stored, and is the only difference from the
    // re-sign-in that succeeds.
    session.setOnline("1");

    home->loginAgain();
    settle();

    EXPECT_TRUE(server.recorder().requests().empty());
}

TEST_F(ShellSignInTest, ARefusedReSignInAsksAndItsSecondButtonOpensTheSignInScreen) {
    signedInWith("wrong");
    show();
    ASSERT_FALSE(split->presentedViewController()) << "a user of another login type: nothing to do";

    home->loginAgain();
    ASSERT_TRUE(pumpUntil([&] { return alertTagged(PhotoViewController::kSignInAgainAlertTag) != nullptr; }));

    const auto alert = alertTagged(PhotoViewController::kSignInAgainAlertTag);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "无法正常登录，是否要重新登录");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "继续浏览");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "重新登录");
    // A refusal leaves both values at "0", where a successful re-sign-in sets both to "1".
    EXPECT_EQ(session.guestUser(), "0");
    EXPECT_EQ(session.online(), "0");

    // The button handler is called directly with each index. Index 0 goes first because it
    // presents nothing, so the sign-in screen found afterwards can only come from index 1.
    home->alertViewClickedButtonAtIndex(*alert, 0);
    EXPECT_FALSE(split->presentedViewController());
    home->alertViewClickedButtonAtIndex(*alert, 1);
    EXPECT_TRUE(presented<UserLoginViewController>());
}

}  // namespace
