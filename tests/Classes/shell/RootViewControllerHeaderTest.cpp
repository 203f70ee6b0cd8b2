/*
 * Drives the header of the master list: the account name with its online or offline mark, the
 * used-space bar and text, the date of the last launch, and the sign-in that runs behind them for
 * a remembered session. Tests fill the defaults, the keychain or the shared session, show the list
 * in a split view, and pump the run loop and the driver's clock until the loopback service has
 * answered. rootSpaceAnimateFlag is a process-wide request for one sweep of the bar, used up when
 * the sweep starts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/media/MyMusicPlayController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/RootViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/app/SignInChainFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

TEST(RootViewControllerCapacity, TextsAndRatios) {
    // Amounts are in megabytes and the unit changes at 1024: 1023.9 stays in MB, while 1024 is
    // divided down to 1.0G. The text has one decimal, even for zero.
    EXPECT_EQ(RootViewController::getCapacity(1023.9f), "1023.9MB");
    EXPECT_EQ(RootViewController::getCapacity(1024), "1.0G");
    EXPECT_EQ(RootViewController::getCapacity(0), "0.0MB");
    struct Case {
        std::optional<std::string> total, free;
        float ratio;
    };
    // The ratio is (total - free) / total, held between 0 and 1: 1000 with 250 free gives 0.75. A
    // total that is absent, zero or not a number gives 0. Free space that is not a number counts
    // as none, so the ratio is 1. 200 free of 100 would come to -1 and gives 0; -50 free of 100
    // would come to 1.5 and gives 1.
    const Case cases[] = {
        {"1000", "250", 0.75f}, {"0", "0", 0},     {"abc", "10", 0}, {std::nullopt, "10", 0},
        {"100", "200", 0},      {"100", "abc", 1}, {"100", "-50", 1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(RootViewController::usedSpaceRatio(c.total, c.free), c.ratio)
            << c.total.value_or("-") << " " << c.free.value_or("-");
    }
}

// The master list in a split view on the key window, with the loopback's
// sign-in chain and the session empty.
class RootViewControllerHeaderTest : public testsupport::SignInChainFixture {
protected:
    std::optional<testsupport::ScreenDriver> driver;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();
    std::shared_ptr<RootViewController> master;
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    void SetUp() override {
        SignInChainFixture::SetUp();
        // The driver's clock is the one the run loop follows from here on.
        driver.emplace();
        // Takes the place of the system's network so that a test can set reachability by hand. It
        // goes in before the master list is made.
        network = platform::net::ManualNetworkFlagsSource::install();
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        session.setLoginWay(0);
        session.setIsButtonSelectedFlag(false);
        master = RootViewController::make();
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        // The window lets go of the split view before the members are dropped, so the screens can
        // end while the driver and the network are still in place.
        driver->keyWindow()->setRootViewController(nullptr);
        master.reset();
        split.reset();
        session.setUserID(std::nullopt);
        session.setPassWord(std::nullopt);
        session.setOnline(std::nullopt);
        session.setDiskSize(std::nullopt);
        session.setFreeDiskSize(std::nullopt);
        // A sign-out leaves it set until the next sign-in; the music strip
        // of a later test would read it and clear its title.
        session.setIsLogoff(false);
        RememberedPassword::forget(subscriber.account);
        // What the master list installed for the music strip and the sign-outs.
        MyMusicPlayController::setMusicScreenSource(nullptr);
        Common::sharedManager().setSignOutScreens({});
        // The next test reads the system's network, not the one this test took down.
        platform::net::NetworkFlagsSource::install(nullptr);
        driver.reset();
        SignInChainFixture::TearDown();
    }

    // Loads the master list and shows it.
    void show() {
        // What the header restores as it loads has to be in the defaults and the keychain before
        // show() is called. Tests that drive the header by hand set the session afterwards.
        split->setViewControllers({std::make_shared<UINavigationController>(master),
                                   std::make_shared<UINavigationController>(std::make_shared<UIViewController>())});
        split->setMasterColumnWidth(RootViewController::kColumnWidth);
        driver->keyWindow()->setRootViewController(split);
        driver->layoutCheck().markMeantToClip(master->spaces());
        driver->settle();
    }
    // Runs until `done`; whenever no request is on its way, time moves on.
    bool pump(const std::function<bool()>& done) {
        // Each step waits up to 30 ms for the condition and then moves the clock by 0.3 s, but
        // only when no request is open. That lets timers between requests fire without letting
        // them overtake a slow answer.
        for (int step = 0; step < 400; ++step) {
            if (RunLoop::main().runUntil(done, std::chrono::milliseconds(30))) return true;
            if (quiet()) driver->advance(0.3);
        }
        // The 400 steps put an end to waiting for a condition that never comes. It is asked once
        // more here because the last advance may have met it.
        return done();
    }
    // Lets a sign-in go on for a few more steps, for requests that must not come.
    void calm() {
        // Five rounds of waiting for open requests and advancing 0.3 s cover 1.5 s of the driver's
        // clock, so a request set off by a timer within that time shows up in the recorder.
        for (int step = 0; step < 5; ++step) {
            RunLoop::main().runUntil([this] { return quiet(); }, std::chrono::seconds(5));
            driver->advance(0.3);
        }
    }
    std::string account() const { return master->name()->text(); }
    void rememberSession(const std::string& password) {
        // Leaves what a kept session would leave, with the given password in the keychain alone. A
        // wrong password still gives a session that can be restored, but one the portal then
        // refuses.
        defaults().setBool(true, "autoLogin");
        defaults().setObject(Value(subscriber.account), "userName");
        defaults().setObject(Value("4096"), "DiskSize");
        defaults().setObject(Value("1024"), "FreeDiskSize");
        RememberedPassword::save(subscriber.account, password);
    }
};

TEST_F(RootViewControllerHeaderTest, WithoutARememberedSessionTheHeaderStaysEmpty) {
    // The account name is stored, but automatic sign-in is off, so the name must not be restored.
    defaults().setBool(false, "autoLogin");
    defaults().setObject(Value(subscriber.account), "userName");
    show();
    EXPECT_EQ(account(), "");
    EXPECT_EQ(session.userID(), std::nullopt);
    // The full bar is its starting state and not a computed ratio: usedSpaceRatio() gives 0 when
    // no total is known.
    EXPECT_FLOAT_EQ(master->usedSpace()->progress(), 1.0f);
    EXPECT_EQ(master->backImageView()->superview(), split->view());
    const std::string today = Common::sharedManager().getCurrentTime("yyyy-MM-dd");
    EXPECT_NE(driver->viewWithText(today), nullptr) << "no stored launch date shows today's";
    // The launch stores today's date, to be shown as the previous one next time.
    EXPECT_EQ(defaults().stringForKey(RootViewController::kLastLaunchKey).stringValue(), today);
    EXPECT_FALSE(settingSpaceAnimateFlag);
}

TEST_F(RootViewControllerHeaderTest, TheStoredLaunchDateIsThePreviousOne) {
    defaults().setObject(Value("2026-01-02"), RootViewController::kLastLaunchKey);
    show();
    EXPECT_NE(driver->viewWithText("2026-01-02"), nullptr);
}

TEST_F(RootViewControllerHeaderTest, OfflineRestoreSignsInAgainWithTheKeychainPassword) {
    rememberSession(subscriber.password);
    // Only the keychain counts: a password left in the defaults is never read.
    defaults().setObject(Value("stale"), "password");
    show();
    EXPECT_EQ(session.userID(), subscriber.account);
    EXPECT_EQ(session.passWord(), subscriber.password);
    // 4096 - 1024 = 3072 MB are used, which getCapacity() writes as 3.0G, and the total of 4096 MB
    // as 4.0G.
    EXPECT_EQ(master->spaces()->text(), "3.0G/4.0G");
    // The sign-in may already have finished while show() settled, so an online session is accepted
    // here as well as the offline mark. The pump after it waits for the end state.
    EXPECT_TRUE(account() == subscriber.account + "（离线）" || session.online() == "1");
    ASSERT_TRUE(pump([&] { return session.online() == "1"; }));
    EXPECT_EQ(account(), subscriber.account + "（在线）");
    EXPECT_EQ(RememberedPassword::read(subscriber.account), subscriber.password);
    EXPECT_EQ(defaults().stringForKey("password").stringValue(), "stale");
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 0u);
}

TEST_F(RootViewControllerHeaderTest, UsedSpaceSweepsDownFromFullOnceAfterASignIn) {
    show();
    session.setUserID(subscriber.account);
    session.setOnline("1");
    session.setDiskSize("1000");
    session.setFreeDiskSize("250");
    rootSpaceAnimateFlag = true;
    master->checkLoginType();
    // checkLoginType() does not sweep at once; the header reloads after kHeaderReloadSeconds, so
    // the clock goes just past that to catch the sweep near its start.
    driver->advance(RootViewController::kHeaderReloadSeconds + 0.05);
    ASSERT_TRUE(master->isSweeping());
    EXPECT_GT(master->usedSpace()->progress(), 0.9f);
    EXPECT_FALSE(rootSpaceAnimateFlag);
    driver->advance(2);
    EXPECT_FALSE(master->isSweeping());
    // (1000 - 250) / 1000 = 0.75. The text below stays in MB because both amounts are under 1024.
    EXPECT_FLOAT_EQ(master->usedSpace()->progress(), 0.75f);
    EXPECT_EQ(master->spaces()->text(), "750.0MB/1000.0MB");
    EXPECT_EQ(account(), subscriber.account + "（在线）");

    // Without a network the bar is set at once and the account shows offline.
    rootSpaceAnimateFlag = true;
    // 600 free of 1000 leaves 0.4 used. Network flags of 0 lack the reachable bit, so the notice
    // that follows finds no network.
    session.setFreeDiskSize("600");
    network->setFlags(0);
    master->reachabilityChanged();
    EXPECT_FALSE(master->isSweeping());
    EXPECT_FLOAT_EQ(master->usedSpace()->progress(), 0.4f);
    EXPECT_EQ(account(), subscriber.account + "（离线）");
    EXPECT_EQ(session.online(), "0");
}

TEST_F(RootViewControllerHeaderTest, ARefusedPortalOffersToSignInAgain) {
    rememberSession("wrong");
    show();
    // The wrong password does not stop the restore; the refusal comes only with the portal's
    // answer, so the alert has to be waited for.
    ASSERT_TRUE(pump([] { return !UIAlertView::visibleAlerts().empty(); }));
    const auto alert = UIAlertView::visibleAlerts().front();
    EXPECT_EQ(alert->message(), "无法正常登录，是否需要重新登录");
    EXPECT_EQ(alert->tag(), RootViewController::kSignInAlertTag);
    EXPECT_EQ(session.online(), "0");
    EXPECT_EQ(session.guestUser(), "0");
    EXPECT_EQ(account(), subscriber.account + "（离线）");
    driver->pressAlertButton("继续浏览");
    EXPECT_EQ(session.userID(), subscriber.account) << "the session stays, offline";
}

TEST_F(RootViewControllerHeaderTest, SigningInAgainFromTheOfflineAlertSignsOutLocally) {
    rememberSession("wrong");
    show();
    ASSERT_TRUE(pump([] { return !UIAlertView::visibleAlerts().empty(); }));
    // The session is offline here, so signing out needs no answer from the service and the checks
    // can follow the button without pumping.
    driver->pressAlertButton("重新登录");
    EXPECT_EQ(session.userID(), std::nullopt);
    EXPECT_EQ(session.passWord(), std::nullopt);
    EXPECT_EQ(RememberedPassword::read(subscriber.account), std::nullopt);
    EXPECT_FALSE(defaults().boolForKey("autoLogin"));
    EXPECT_TRUE(session.isLogoff());
    EXPECT_TRUE(rootSpaceAnimateFlag);
    // show() put a plain page in the detail column, so a PhotoViewController there means the
    // sign-out replaced it.
    const auto home = std::dynamic_pointer_cast<UINavigationController>(split->viewControllers().at(1));
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<PhotoViewController>(home->topViewController()), nullptr);
    EXPECT_TRUE(split->presentedViewController()) << "the home screen asks for a sign-in";
    EXPECT_FALSE(settingSpaceAnimateFlag) << "set by the sign-out, cleared by the sign-in screen that shows";
}

TEST_F(RootViewControllerHeaderTest, SigningInAgainWhileOnlineSignsOutAtTheServiceFirst) {
    rememberSession("wrong");
    show();
    ASSERT_TRUE(pump([] { return !UIAlertView::visibleAlerts().empty(); }));
    // The refusal left the session offline. Setting it online before the button is pressed sends
    // the same button down the other path, where a request goes out, so the end of the session has
    // to be pumped for.
    session.setOnline("1");
    const std::size_t before = server.recorder().requests().size();
    driver->pressAlertButton("重新登录");
    ASSERT_TRUE(pump([&] { return !session.userID(); }));
    EXPECT_GT(server.recorder().requests().size(), before);
    EXPECT_EQ(RememberedPassword::read(subscriber.account), std::nullopt);
    const auto home = std::dynamic_pointer_cast<UINavigationController>(split->viewControllers().at(1));
    EXPECT_NE(std::dynamic_pointer_cast<PhotoViewController>(home->topViewController()), nullptr);
}

TEST_F(RootViewControllerHeaderTest, ARefusedServiceTokenIsRetriedOnce) {
    show();
    session.setUserID(subscriber.account);
    session.setPassWord(subscriber.password);
    const auto requests = [&] { return server.recorder().requests().size(); };
    // Nothing has been kept yet, so the sign-in works from the session's own account and password.
    // The checks below show that both are stored once it has succeeded.
    master->loginAgain();
    ASSERT_TRUE(pump([&] { return session.online() == "1"; }));
    EXPECT_EQ(RememberedPassword::read(subscriber.account), subscriber.password) << "a completed sign-in keeps it";
    EXPECT_EQ(defaults().stringForKey("userName").stringValue(), subscriber.account);
    const std::size_t afterFirst = requests();
    // The result is handed in directly, as if the service had just answered. The first one must
    // start a new sign-in, seen as further requests in the recorder.
    master->updataLoginValue(1010, 1);
    ASSERT_TRUE(pump([&] { return quiet() && requests() > afterFirst; }));
    calm();
    // Counted only after calm(), so that a late request of the first retry is not charged to the
    // second result.
    const std::size_t afterRetry = requests();
    // The same result again must start nothing, since the one retry is used up and loginCount()
    // stays at 1. The calm() that follows gives an unwanted request time to appear before the
    // count.
    master->updataLoginValue(1010, 1);
    calm();
    EXPECT_EQ(master->loginCount(), 1);
    EXPECT_EQ(requests(), afterRetry) << "no second retry";
}

}  // namespace
}  // namespace velora::app
