// The local sign-out of Common over the shared transfer queues and a split
// view installed as the shell would.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/MusicPlayback.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;
using velora::testserver::TransferFaults;

namespace {

// Lets a test see that sign-out stopped the player and did not just drop it: the test keeps its
// own shared_ptr, so the flag can still be read once the slot has let go.
class StoppingStreamPlayer : public AudioStreamPlayer {
public:
    void stop() override { stopped = true; }
    bool stopped = false;
};

// The session, Common and both queues are singletons held by reference, so what a test puts into
// them lasts beyond it. SetUp therefore gives them known values, and TearDown takes back those
// that later tests could trip over.
class CommonSignOutTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    Common& common = Common::sharedManager();
    Uploader& uploader = Uploader::sharedUploaderWithTarget();
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    std::shared_ptr<ManualNetworkFlagsSource> network;
    std::string user;

    void SetUp() override {
        MusicPlayback::install(MusicPlayerSlots::playbackHooks());
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder.path().string());
        UserDefaults::resetStandardUserDefaults();
        user = cloud->account().mobileNumber();
        // The values differ from what sign-out is expected to leave, so a skipped field would
        // show: the login type goes from 1 to 0, the user ID from set to nullopt.
        session.setUserID(user);
        session.setPassWord("secret");
        session.setRealUserID("real");
        session.setLoginType("1");
        session.setGuestUser("1");
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(Value(user), Common::kUserNameKey);
        defaults.setObject(Value("1"), "autoLogin");
        defaults.setObject(Value("1"), "loginType");
        // Asserted because the test later expects no password; had the save failed, that check
        // would pass without sign-out doing anything.
        ASSERT_TRUE(RememberedPassword::save(user, "secret"));
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        // Reloaded only after the data directory and the user are set, since the archives lie in
        // Documents under the account's number.
        uploader.reloadUploadData();
        downloader.reloadDownloadData();
        settingSpaceAnimateFlag = false;
        rootSpaceAnimateFlag = false;
    }
    void TearDown() override {
        // The installed steps capture locals of the test by reference, so they must be gone before
        // another sign-out could call them.
        common.setSignOutScreens({});
        MusicPlayerSlots::setStreamPlayer(nullptr);
        session.setIsLogoff(false);
        session.setGuestUser(std::nullopt);
        session.setLoginType(std::nullopt);
        NetworkFlagsSource::install(nullptr);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    std::string archive(const char* suffix) const { return Paths::documentsDirectory() + "/" + user + suffix; }
};

TEST_F(CommonSignOutTest, WithNothingRunningBothQueuesAreSavedAndTheSessionCleared) {
    // Without this, an archive already on disk would make the later check pass.
    ASSERT_FALSE(std::filesystem::exists(archive(Uploader::kArchiveSuffix)));
    auto stream = std::make_shared<StoppingStreamPlayer>();
    MusicPlayerSlots::setStreamPlayer(stream);

    // The checks follow with no turn of the run loop, so the archives, the flags and the cleared
    // session must be in place when realLoginOut returns.
    common.realLoginOut();

    EXPECT_TRUE(std::filesystem::exists(archive(Uploader::kArchiveSuffix)));
    EXPECT_TRUE(std::filesystem::exists(archive(Downloader::kArchiveSuffix)));
    EXPECT_EQ(session.userID(), std::nullopt);
    EXPECT_EQ(session.passWord(), std::nullopt);
    EXPECT_EQ(session.realUserID(), std::nullopt);
    EXPECT_EQ(session.loginType(), "0");
    EXPECT_EQ(session.guestUser(), "1") << "the session's other flags stay";
    EXPECT_TRUE(session.isLogoff());
    EXPECT_TRUE(settingSpaceAnimateFlag);
    EXPECT_TRUE(rootSpaceAnimateFlag);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey("autoLogin"), Value("0"));
    EXPECT_EQ(defaults.stringForKey("loginType"), Value("0"));
    EXPECT_EQ(defaults.stringForKey(Common::kUserNameKey), Value(user)) << "the account stays for the sign-in screen";
    EXPECT_EQ(RememberedPassword::read(user), std::nullopt);
    EXPECT_TRUE(stream->stopped);
    EXPECT_EQ(MusicPlayerSlots::streamPlayer(), nullptr);
}

// The archive is named after the account, so the queue has to be paused and written while the
// session still knows its user. A second Uploader then shows what reached the disk.
TEST_F(CommonSignOutTest, ARunningUploadIsAutoPausedAndSavedBeforeTheUserIsForgotten) {
    const std::string path = folder.path().string() + "/held.bin";
    FileManager::defaultManager().writeAtomically(path, patterned(4000));
    auto request = std::make_shared<UploadInfo>(user, std::nullopt, cloud->store().topCatalogID(), nullptr,
                                                TransferTypeDocument);
    request->addUploadConent(std::make_shared<UploadContentInfo>(path, "held.bin", ""));
    // Set before the upload starts: the server holds the next chunk, which keeps the transfer
    // unfinished until sign-out. Otherwise the 4000 bytes could be through before there was
    // anything to pause.
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    uploader.addUploadInfo(request);
    uploader.upload();
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    const auto task = uploader.runningTask();
    ASSERT_TRUE(task);

    common.realLoginOut();

    EXPECT_TRUE(task->isPaused());
    EXPECT_TRUE(task->isAutoPaused());
    // Sign-out cleared the user ID, and the reload needs it to find the archive. The fresh
    // Uploader is not the shared one, so its task can come only from the file.
    session.setUserID(user);
    Uploader readBack;
    readBack.reloadUploadData();
    ASSERT_EQ(readBack.taskCount(), 1u);
    EXPECT_EQ(readBack.uploadTasks()[0]->taskID(), task->taskID());
    EXPECT_TRUE(readBack.uploadTasks()[0]->isPaused());
}

// The steps in order: the bar fills while the modal screen is still up, the
// row is deselected once the split view is back at its roots, and the new
// home screen comes last.
TEST_F(CommonSignOutTest, TheScreensReturnToAFreshHomeScreenBesideTheMasterListInOrder) {
    auto master = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    auto detailRoot = std::make_shared<UIViewController>();
    auto detail = std::make_shared<UINavigationController>(detailRoot);
    // Makes the stack two deep, so the return to the root shows as a change from 2 to 1.
    detail->pushViewController(std::make_shared<UIViewController>(), false);
    auto splitView = std::make_shared<UISplitViewController>();
    splitView->setViewControllers({master, detail});
    auto window = std::make_shared<UIWindow>(CGRect{{0, 0}, {1024, 768}});
    window->setRootViewController(splitView);
    window->makeKeyAndVisible();
    splitView->presentViewController(std::make_shared<UIViewController>(), false);
    ASSERT_TRUE(splitView->presentedViewController());
    auto home = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    std::vector<std::string> steps;
    // Reads the state at the moment a step runs, so each entry tells what had already happened by
    // then and not just the order of the steps.
    const auto screens = [&] {
        return std::string(splitView->presentedViewController() ? "modal" : "no modal") + ", " +
               std::to_string(detail->viewControllers().size()) + " deep";
    };
    common.setSignOutScreens({splitView,
                              [&] { steps.push_back("bar full: " + screens()); },
                              [&] { steps.push_back("row deselected: " + screens()); },
                              [&] {
                                  // Noted before home is returned; the depth is still that of the
                                  // old detail stack, which has gone back to 1.
                                  steps.push_back("new home: " + screens());
                                  return home;
                              }});

    common.realLoginOut();

    EXPECT_EQ(steps, (std::vector<std::string>{"bar full: modal, 2 deep", "row deselected: no modal, 1 deep",
                                               "new home: no modal, 1 deep"}));
    // The master side keeps the same object; just the second place is taken by the controller the
    // last step returned.
    ASSERT_EQ(splitView->viewControllers().size(), 2u);
    EXPECT_EQ(splitView->viewControllers()[0], master);
    EXPECT_EQ(splitView->viewControllers()[1], home);
    window->setHidden(true);
}

}  // namespace
