/*
 * Checks the shared UIApplication: background tasks and their expiry, the order of life cycle
 * calls, delivery of the device token, and the opening of URLs. A recorder acts as the delegate
 * and logs its calls and the posted notifications in one list, so their order can be compared.
 * Work meant for the main thread may wait for the main run loop, which the tests turn by hand. As
 * the application outlives a test, tasks are ended and the life cycle is reset before the next
 * one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DesktopLauncher.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "support/ui/LifeCycleRecorder.h"
#include "support/foundation/QuietLoops.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using velora::testsupport::LifeCycleRecorder;
using velora::testsupport::QuietLoops;

class UIApplicationTest : public ::testing::Test {
protected:
    // One object for the process: a task left open here would show up in the counts of later
    // tests.
    UIApplication& application = UIApplication::sharedApplication();
};

TEST_F(UIApplicationTest, BackgroundTasksAreOutstandingUntilEnded) {
    auto first = application.beginBackgroundTask(nullptr);
    auto second = application.beginBackgroundTask(nullptr);
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    EXPECT_NE(second, UIBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 2u);

    application.endBackgroundTask(first);
    // Ending a task twice, or ending the invalid identifier, must change nothing: of two tasks one
    // is left, so the count is 1 and does not drop further.
    application.endBackgroundTask(first);
    application.endBackgroundTask(UIBackgroundTaskInvalid);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 1u);
    application.endBackgroundTask(second);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 0u);
}

TEST_F(UIApplicationTest, ExpiredTimeCallsEachHandlerOnceOnTheMainThread) {
    // Atomic, because the handler is registered from one thread and is expected to run on another.
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{true};
    UIBackgroundTaskIdentifier task = UIBackgroundTaskInvalid;
    std::thread network([&] {
        // `task` is a plain variable. It is written before the thread is joined, and the handler
        // reads it on the main thread after that, so the two do not race.
        task = application.beginBackgroundTask([&] {
            onMain = onMain && RunLoop::isMainThread();
            ++calls;
            application.endBackgroundTask(task);
        });
        application.expireBackgroundTasks();
        // The second expiry comes before the handler has run, yet must not queue it again; the
        // count below stays at 1.
        application.expireBackgroundTasks();
    });
    network.join();
    EXPECT_EQ(calls, 0) << "the handler waits for the main run loop";
    // Turning the main run loop lets the waiting handler run; it ends its own task, which brings
    // the outstanding count back to 0.
    QuietLoops::settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 0u);
}

TEST_F(UIApplicationTest, TaskNotEndedByItsHandlerStaysOutstanding) {
    int calls = 0;
    // This handler only counts and does not end its task. Expiry therefore uses up the handler but
    // leaves the task outstanding, and a second expiry finds nothing to call.
    auto task = application.beginBackgroundTask([&] { ++calls; });
    application.expireBackgroundTasks();
    EXPECT_EQ(calls, 1) << "called inline on the main thread";
    application.expireBackgroundTasks();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), 1u);
    // Ended by hand so that the shared application has no open task when the next test counts.
    application.endBackgroundTask(task);
}

namespace {

// For tests that launch the application or change its state. Without the reset, a delegate or
// state from one test would reach the next, and the test without a delegate would depend on the
// order of running.
class UIApplicationLifeCycleTest : public UIApplicationTest {
protected:
    void TearDown() override { application.resetLifeCycle(); }
};

}  // namespace

TEST_F(UIApplicationLifeCycleTest, LaunchFinishesThenOpensTheURLThenBecomesActive) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    // The URL travels in the launch options: the delegate sees it on launch and, once launch is
    // accepted, again as a URL to open.
    DictRef options = Dict::make({{UIApplication::kLaunchOptionsURLKey, "velora1234://callback?code=abc"}});

    EXPECT_TRUE(application.launch(recorder, *options));

    // The delegate's call comes before the matching notification, and the URL is handled before
    // the application becomes active.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "didFinishLaunching velora1234://callback?code=abc",
                                    "posted UIApplicationDidFinishLaunchingNotification",
                                    "handleOpenURL velora1234://callback?code=abc",
                                    "didBecomeActive",
                                    "posted UIApplicationDidBecomeActiveNotification",
                                }));
    EXPECT_EQ(application.applicationState(), UIApplicationState::Active);
    EXPECT_EQ(application.delegate(), recorder);
}

TEST_F(UIApplicationLifeCycleTest, RefusedLaunchStaysInactiveAndOpensNothing) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    recorder->acceptLaunch = false;
    DictRef options = Dict::make({{UIApplication::kLaunchOptionsURLKey, "velora1234://x"}});

    EXPECT_FALSE(application.launch(recorder, *options));

    // Refusing stops everything after the delegate's first call: no notification, no URL handling
    // and no activation.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"didFinishLaunching velora1234://x"}));
    EXPECT_EQ(application.applicationState(), UIApplicationState::Inactive);
}

TEST_F(UIApplicationLifeCycleTest, BackgroundAndForegroundTellTheDelegateBeforeEachNotification) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    application.launch(recorder, *Dict::make());
    // Drops the events of the launch, so the list below starts with the move to the background.
    recorder->events.clear();

    // One call goes through two stages, resigning active and then entering the background, each
    // with a delegate call and a notification. The way back has two stages as well.
    application.enterBackground();
    EXPECT_EQ(application.applicationState(), UIApplicationState::Background);
    application.enterBackground();  // already there: nothing
    application.receiveMemoryWarning();
    application.enterForeground();
    application.enterForeground();  // already active: nothing

    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "willResignActive",
                                    "posted UIApplicationWillResignActiveNotification",
                                    "didEnterBackground",
                                    "posted UIApplicationDidEnterBackgroundNotification",
                                    "memoryWarning",
                                    "posted UIApplicationDidReceiveMemoryWarningNotification",
                                    "willEnterForeground",
                                    "posted UIApplicationWillEnterForegroundNotification",
                                    "didBecomeActive",
                                    "posted UIApplicationDidBecomeActiveNotification",
                                }));
    EXPECT_EQ(application.applicationState(), UIApplicationState::Active);
}

TEST_F(UIApplicationLifeCycleTest, DeviceTokenReachesTheDelegateOnceAskedForAndGiven) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    application.launch(recorder, *Dict::make());
    const Bytes token{0x3c, 0x9e, 0x1f, 0x0a};

    // The token arrives before anyone has registered, so it has to be kept until registration asks
    // for it.
    application.setRemoteNotificationDeviceToken(token);
    QuietLoops::settle();
    EXPECT_TRUE(recorder->tokens.empty()) << "not asked for yet";

    application.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                                   UIRemoteNotificationTypeAlert);
    EXPECT_TRUE(recorder->tokens.empty()) << "delivered on a later pass";
    // Delivery needs a later pass of the main run loop; the wait ends as soon as the token arrives
    // and gives up after five seconds.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !recorder->tokens.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(recorder->tokens, std::vector<Bytes>{token});
    // The three types are separate bits, and together they make 7.
    EXPECT_EQ(application.enabledRemoteNotificationTypes(), 7u);
}

TEST_F(UIApplicationLifeCycleTest, HandleOpenURLWithoutADelegateIsNotHandled) {
    // This test launches nothing, and the reset after other tests leaves no delegate, so there is
    // no one to take the URL.
    EXPECT_FALSE(application.handleOpenURL(*Url::parse("velora1234://x")));
}

TEST_F(UIApplicationLifeCycleTest, OpenedURLsAreRecordedAndNeverHandedToTheDesktopUnderTests) {
    // An ASSERT, not an EXPECT: if the opener did hand URLs to the desktop, the test must stop
    // here before it opens real ones.
    ASSERT_FALSE(application.urlOpener()->handsOffToDesktop());
    EXPECT_TRUE(application.canOpenURL(*Url::parse("mailto:someone@example.com")));
    EXPECT_TRUE(application.openURL(*Url::parse("https://example.com/a?b=c")));
    EXPECT_TRUE(application.openURL(*Url::parse("sms://10612345")));
    EXPECT_FALSE(application.canOpenURL(*Url::parse("prefs:root=General")));
    // The refused URL must leave no record, and merely asking whether a URL can be opened must not
    // either; so the list below holds just the two that were opened.
    EXPECT_FALSE(application.openURL(*Url::parse("prefs:root=General")));

    std::vector<std::string> opened;
    for (const Url& url : application.urlOpener()->openedURLs()) opened.push_back(url.absoluteString());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a?b=c", "sms://10612345"}));
}

TEST_F(UIApplicationLifeCycleTest, TheDesktopSettingIsIgnoredUnderCI) {
    const char* setting = std::getenv(DesktopLauncher::kSettingVariable);
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable. The pointer itself is used later only to tell whether the variable was set.
    const std::string previousSetting = setting ? setting : "";
    ::setenv(DesktopLauncher::kSettingVariable, "1", 1);
    const char* ci = std::getenv("CI");
    const std::string previousCI = ci ? ci : "";
    ::setenv("CI", "true", 1);
    // The setting is "1" here, yet CI being set overrules it. With CI removed the same setting
    // takes effect, and "0" turns it off again.
    EXPECT_FALSE(URLOpener::fromSettings()->handsOffToDesktop());
    ::unsetenv("CI");
    EXPECT_TRUE(URLOpener::fromSettings()->handsOffToDesktop());
    ::setenv(DesktopLauncher::kSettingVariable, "0", 1);
    EXPECT_FALSE(URLOpener::fromSettings()->handsOffToDesktop());
    // An unset variable must be unset again, not set to an empty text, as code can tell the two
    // apart.
    if (setting) {
        ::setenv(DesktopLauncher::kSettingVariable, previousSetting.c_str(), 1);
    } else {
        ::unsetenv(DesktopLauncher::kSettingVariable);
    }
    // No else is needed: CI was already removed above, which is right if it was not set before.
    if (ci) ::setenv("CI", previousCI.c_str(), 1);
}

