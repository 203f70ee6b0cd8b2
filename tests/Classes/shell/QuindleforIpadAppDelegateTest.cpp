/*
 * Runs the application delegate through whole launches and checks what a launch builds and resets,
 * what leaving the foreground stores, and what the next launch reads back. launch() clears the
 * life cycle, the play list and the device token but leaves the user defaults and saved files
 * alone, so calling it twice in one test plays two runs over the same storage. The session and the
 * application object are shared by the process, so SetUp() and TearDown() put them in order around
 * each test. Delayed work is reached by advancing the driver's clock.
 */
#include "Classes/shell/QuindleforIpadAppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CloudClient/int/framework/Config.h"
#include "Classes/session/Common.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/LibraryChangeBackupScan.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/PushTokenSettings.h"
#include "Classes/shell/RootViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/InstallationPushToken.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/app/MeantClipping.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

// Keeps the order given and sets only the local name of each entry. namesOf() reads that same
// field back, so a trip through storage can be compared as plain strings.
ArrayRef playList(const std::vector<std::string>& names) {
    ArrayRef list = Array::make();
    for (const std::string& name : names) {
        auto entry = std::make_shared<PlayListMusicModel>();
        entry->setLocalMusicName(name);
        list->push(Value(entry));
    }
    return list;
}

// A null list gives an empty vector, just as an empty list does, so a comparison with no names
// cannot tell the two apart.
std::vector<std::string> namesOf(const ArrayRef& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        names.push_back(PlayListMusicModel::entryAt(*list, i)->localMusicName());
    }
    return names;
}

// The application launched by its delegate, with a guest signed in to the
// loopback service, on the driver's clock.
class QuindleforIpadAppDelegateTest : public testsupport::TransferScreenFixture {
protected:
    UIApplication& application = UIApplication::sharedApplication();
    std::shared_ptr<QuindleforIpadAppDelegate> delegate;

    // The life cycle is reset while the delegate is still held, then the delegate goes, and the
    // session is emptied before the base fixture is taken down.
    void TearDown() override {
        application.resetLifeCycle();
        delegate.reset();
        session.setPlayLocalMusic(nullptr);
        session.setCachPicArray(nullptr);
        session.setDeviceToken(std::nullopt);
        TransferScreenFixture::TearDown();
    }
    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markFirstRunGuide(screenDriver.layoutCheck());
        // The photo list is the remembered account's.
        defaults().setObject(Value(*session.userID()), Common::kUserNameKey);
    }
    // A new run: the session starts without a play list or device token.
    void launch() {
        application.resetLifeCycle();
        session.setPlayLocalMusic(nullptr);
        session.setDeviceToken(std::nullopt);
        // A fresh delegate replaces the last one, so nothing held in the old delegate's members
        // can reach the new run.
        delegate = std::make_shared<QuindleforIpadAppDelegate>();
        ASSERT_TRUE(application.launch(delegate, *Dict::make()));
    }
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
};

TEST_F(QuindleforIpadAppDelegateTest, ThePlayListSavedOnResigningActiveIsThePlayListOfTheNextLaunch) {
    launch();
    EXPECT_EQ(namesOf(session.playLocalMusic()), std::vector<std::string>{}) << "nothing stored: an empty list";
    // The names are out of alphabetical order, so a restore that sorted them would not match.
    session.setPlayLocalMusic(playList({"c.mp3", "a.mp3", "b.mp3"}));
    application.resignActive();

    // launch() has set the session's list to null by the time the application starts, so the names
    // can only come from what resigning active stored.
    launch();
    EXPECT_EQ(namesOf(session.playLocalMusic()), (std::vector<std::string>{"c.mp3", "a.mp3", "b.mp3"}));
}

TEST_F(QuindleforIpadAppDelegateTest, AnEmptyStoredListLeavesTheSessionsListInPlace) {
    Common::sharedManager().saveLocalMusicList(Array::make());
    // The steps of launch() are written out here because launch() would clear the session's list,
    // the very thing that has to survive.
    application.resetLifeCycle();
    session.setPlayLocalMusic(playList({"kept.mp3"}));
    ASSERT_TRUE(application.launch(std::make_shared<QuindleforIpadAppDelegate>(), *Dict::make()));
    EXPECT_EQ(namesOf(session.playLocalMusic()), std::vector<std::string>{"kept.mp3"});
}

// The mark opens the first-run guide, which stores "0" as it loads.
TEST_F(QuindleforIpadAppDelegateTest, TheFirstLaunchMarksTheNewUserAndALaterOneKeepsWhatTheGuideStored) {
    // True only when the split view presents a navigation controller with the guide on top; no
    // sheet, or another screen, gives false. `delegate` is read at each call, so after a second
    // launch() this looks at the new run's split view.
    const auto guideShown = [&] {
        const auto sheet = std::dynamic_pointer_cast<UINavigationController>(delegate->splitViewController()->presentedViewController());
        return sheet && std::dynamic_pointer_cast<NewUserGuideViewController>(sheet->topViewController());
    };
    launch();
    EXPECT_TRUE(guideShown());
    EXPECT_EQ(defaults().stringForKey(QuindleforIpadAppDelegate::kFirstNewUserKey).stringValue(), "0");
    // The key now holds "0", so this run must not mark the user as new again; if it did, the guide
    // would open a second time.
    launch();
    EXPECT_FALSE(guideShown());
    EXPECT_EQ(defaults().stringForKey(QuindleforIpadAppDelegate::kFirstNewUserKey).stringValue(), "0");
}

TEST_F(QuindleforIpadAppDelegateTest, TheLaunchShowsTheSplitViewOfMasterListAndHomeScreen) {
    // Each starting value differs from what the launch must leave: the badge of 7 has to become 0,
    // and the stored photo has to appear in the session.
    application.setApplicationIconBadgeNumber(7);
    Common::sharedManager().savePic(Array::make({Value("kept.jpg")}));
    // Only the growth is checked, since events from earlier in the process may still be pending.
    const std::size_t pendingEvents = NDRecordStatistics::pendingCount();
    launch();

    const auto split = delegate->splitViewController();
    ASSERT_TRUE(split);
    EXPECT_EQ(application.keyWindow(), delegate->window());
    EXPECT_EQ(delegate->window()->rootViewController(), split);
    EXPECT_EQ(delegate->window()->frame(), UIScreen::mainScreen().bounds());
    ASSERT_EQ(split->viewControllers().size(), 2u);
    // The order matters: index 0 is the master column, index 1 the detail column.
    EXPECT_EQ(split->viewControllers()[0], delegate->rootNavCtrl());
    EXPECT_EQ(split->viewControllers()[1], delegate->detailNavCtrl());
    EXPECT_EQ(delegate->rootNavCtrl()->topViewController(), RootViewController::shareRootViewController());
    const auto home = std::dynamic_pointer_cast<PhotoViewController>(delegate->detailNavCtrl()->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->nibName(), std::optional<std::string>("PhotoView"));
    EXPECT_EQ(split->masterColumnWidth(), 207.0);

    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(application.statusBarStyle(), UIStatusBarStyle::BlackTranslucent);
    EXPECT_TRUE(application.isReceivingRemoteControlEvents());
    EXPECT_EQ(application.enabledRemoteNotificationTypes(), 7u);
    EXPECT_EQ(AudioSession::sharedInstance().categoryName(), AudioSession::kCategoryPlayback);
    EXPECT_TRUE(AudioSession::sharedInstance().isActive());
    EXPECT_EQ(NDRecordStatistics::pendingCount(), pendingEvents + 1) << "the launch event 30300032";
    ASSERT_TRUE(session.cachPicArray());
    // The right side is a newly made array, so this passes only because Value compares arrays by
    // content and not by identity.
    EXPECT_EQ(Value(session.cachPicArray()), Value(Array::make({Value("kept.jpg")})));
    EXPECT_TRUE(delegate->internetReach());
    EXPECT_FALSE(UIImagePickerController().shouldAutorotate()) << "pickers keep their orientation";
}

TEST_F(QuindleforIpadAppDelegateTest, Md5IsThirtyTwoLowerCaseDigitsOfTheTextUpToItsFirstNul) {
    EXPECT_EQ(QuindleforIpadAppDelegate::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(QuindleforIpadAppDelegate::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The text has seven characters: "abc", a NUL and "def". Its digest equals that of "abc", so
    // nothing from the NUL on is hashed. The length has to be given, because a string built from
    // the literal alone would already end at the NUL.
    EXPECT_EQ(QuindleforIpadAppDelegate::md5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

// Until the platform delivers a token the default stands in; the delivered
// one is stored without the brackets and blanks of its description.
TEST_F(QuindleforIpadAppDelegateTest, TheDeviceIdIsTheMd5OfTheDefaultTokenUntilOneIsDelivered) {
    launch();
    // The token is handed over now but arrives only when the driver settles, so the checks before
    // that still see the default. The bytes show that each becomes two lower-case digits with
    // zeros kept: 0x0a gives "0a", 0xBC gives "bc" and 0x00 gives "00".
    application.setRemoteNotificationDeviceToken({0x0a, 0xBC, 0x00, 0xff, 0x12, 0x34});
    const std::string defaultToken = PushTokenSettings::kDefaultDeviceToken;
    EXPECT_EQ(session.deviceToken(), defaultToken);
    EXPECT_EQ(Config::getInstance().strDeviceID(), QuindleforIpadAppDelegate::md5(defaultToken));

    // Lets the pending delivery run. The device id must then follow the new token and not stay
    // with the default's digest.
    screenDriver.settle();
    EXPECT_EQ(session.deviceToken(), std::optional<std::string>("0abc00ff1234"));
    EXPECT_EQ(Config::getInstance().strDeviceID(), QuindleforIpadAppDelegate::md5("0abc00ff1234"));
}

TEST_F(QuindleforIpadAppDelegateTest, WithoutADeliveredTokenTheDefaultStaysForTheRun) {
    // The variable stays set until a second after the launch, so a delivery due in that time is
    // covered too. It is then removed so that later tests in this process do not inherit it.
    setenv(InstallationPushToken::kSettingVariable, "0", 1);
    launch();
    screenDriver.advance(1);
    unsetenv(InstallationPushToken::kSettingVariable);
    EXPECT_EQ(session.deviceToken(), std::optional<std::string>(PushTokenSettings::kDefaultDeviceToken));
    EXPECT_EQ(Config::getInstance().strDeviceID()->size(), 32u);
}

TEST_F(QuindleforIpadAppDelegateTest, AnyUrlOpenedIsTakenAndTheShareKitJudgesIt) {
    launch();
    // An authorisation answer, a web page and a bare scheme are all accepted, so a true result
    // says nothing about whether the address was of use.
    for (const char* address : {"oauth://weibo?oauth_token=wrong&oauth_verifier=1", "https://example.com/", "x:"}) {
        EXPECT_TRUE(application.handleOpenURL(*Url::parse(address))) << address;
    }
}

// Each way out saves the folder tree, both queues and the photo list, and
// arms one photo-library scan.
TEST_F(QuindleforIpadAppDelegateTest, EnteringTheBackgroundSavesTheQueuesAndThePhotoList) {
    launch();
    // Archives lie in the documents directory under the user id plus a suffix. Those left from
    // before would satisfy the existence checks below, so both are removed first; removing a file
    // that is not there is no error.
    const std::string documents = Paths::documentsDirectory() + "/" + *session.userID();
    for (const char* suffix : {Uploader::kArchiveSuffix, Downloader::kArchiveSuffix}) {
        std::filesystem::remove(documents + suffix);
    }
    session.setCachPicArray(Array::make({Value("a.jpg"), Value("b.jpg")}));

    application.enterBackground();
    EXPECT_TRUE(std::filesystem::exists(documents + Uploader::kArchiveSuffix));
    EXPECT_TRUE(std::filesystem::exists(documents + Downloader::kArchiveSuffix));
    EXPECT_EQ(Value(Common::sharedManager().readPic()), Value(session.cachPicArray()));
    EXPECT_TRUE(delegate->libraryChangeBackupScan()->isEnterBackground());
    EXPECT_FALSE(delegate->libraryChangeBackupScan()->isFirstBackFlag());
}

TEST_F(QuindleforIpadAppDelegateTest, TerminatingLeavesThroughTheSaves) {
    launch();
    session.setCachPicArray(Array::make({Value("closing.jpg")}));
    application.terminate();
    EXPECT_EQ(Value(Common::sharedManager().readPic()), Value(session.cachPicArray()));
    // With no time to wait, runOnce() returns false while the stop is pending and does not use the
    // stop up. This has to be an assertion: without a pending stop, the run() below would have
    // nothing to end it.
    ASSERT_FALSE(RunLoop::main().runOnce(RunLoop::kDefaultMode, Duration::zero())) << "the main loop is told to end";
    // Takes that stop, which would end a later test's loop before it starts.
    RunLoop::main().run();
}

TEST_F(QuindleforIpadAppDelegateTest, BecomingActiveClearsTheBadgeAndAsksForTheMicroblogCheckAfterOneAndAHalfSeconds) {
    launch();
    screenDriver.advance(2);  // past the check of the launch's own activation
    int inspections = 0;
    // Registered only after the launch's own check has gone by, so the count belongs to the
    // activation below.
    NotificationCenter::defaultCenter().addObserver(this, QuindleforIpadAppDelegate::kWeiboInspectionNotification,
                                                    nullptr, [&](const Notification&) { ++inspections; });
    application.resignActive();
    application.setApplicationIconBadgeNumber(3);
    application.becomeActive();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    // The two steps bracket the delay of 1.5 seconds: at 1.4 nothing has been posted, at 1.4 + 0.2
    // = 1.6 exactly one notice has.
    screenDriver.advance(1.4);
    EXPECT_EQ(inspections, 0);
    screenDriver.advance(0.2);
    EXPECT_EQ(inspections, 1);
    // The callback refers to the local counter, so it must be gone before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
}  // namespace velora::app
