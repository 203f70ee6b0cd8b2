// The home screen in the split view: its decision each time it is about to
// show, the master list's popover button, and the stand-ins it opens.

#include "Classes/shell/PhotoViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Classes/session/Common.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/sharing/CloudsRecommendManagement.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "Classes/shell/VideoViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "support/app/MeantClipping.h"
#include "support/app/TransferScreenFixture.h"

using namespace velora;
using namespace velora::app;

namespace {

// What one showing of the home screen leads to. Nothing is an outcome of its own: there is a user,
// but with a login type other than "1", so neither the signed-in start nor the sign-in follows.
enum class Outcome { Guide, OfflineRestore, SignedInStart, Nothing, SignIn };

// One starting state and its expected outcome. An empty optional means that the value is not set
// at all, which differs from "0". loginTypeKey is what the user defaults remember and loginType
// what the session holds, and the two may disagree.
struct DecisionCase {
    const char* name;
    std::optional<std::string> firstRun;
    bool network;
    std::optional<std::string> loginTypeKey;
    bool userId;
    std::optional<std::string> loginType;
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's raw bytes.
void PrintTo(const DecisionCase& decision, std::ostream* out) { *out << decision.name; }

// Places the home screen in a split view and starts signed out, with a complete set of remembered
// account data in the user defaults and the keychain. Each test then chooses the network, the
// first-run key and the remembered login type before it shows the screen, because showing it is
// what triggers the decision.
class PhotoViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    const std::string account = "13800000001";
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();
    std::shared_ptr<PhotoViewController> home = std::make_shared<PhotoViewController>(PhotoViewController::kNibName);

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markFirstRunGuide(screenDriver.layoutCheck());
        // The recommendation manager is shared between tests; emptied here, it can hold this home
        // screen later only if the test put it there.
        CloudsRecommendManagement::shareCloudsRecommendManagement().setRootViewController({});
        session.setUserID(std::nullopt);
        session.setLoginType(std::nullopt);
        session.setOnline(std::nullopt);
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        // These values are the source of an offline restore. There is deliberately no video
        // catalog among them, so the session's must stay empty after the restore.
        defaults.setObject(Value(account), "userName");
        defaults.setObject(Value("1024"), "DiskSize");
        defaults.setObject(Value("512"), "FreeDiskSize");
        defaults.setObject(Value("photos-7"), "PhotoCatalogID");
        ASSERT_TRUE(RememberedPassword::save(account, "kept-secret"));
    }
    void TearDown() override {
        screenDriver.keyWindow()->setRootViewController(nullptr);
        // A keychain entry would outlive the test, so the saved password is removed again.
        RememberedPassword::forget(account);
        session.setLoginType(std::nullopt);
        session.setOnline(std::nullopt);
        session.setPassWord(std::nullopt);
        CloudsRecommendManagement::shareCloudsRecommendManagement().setRootViewController({});
        TransferScreenFixture::TearDown();
    }

    void setNetwork(bool reachable) { network->setFlags(reachable ? platform::net::kReachabilityFlagReachable : 0u); }

    void show(const std::shared_ptr<PhotoViewController>& screen) {
        split->setViewControllers({std::make_shared<UIViewController>(), std::make_shared<UINavigationController>(screen)});
        screenDriver.keyWindow()->setRootViewController(split);
        screenDriver.settle();
    }

    // The top screen of the navigation controller presented over the split view, if it has the
    // type asked for. Null means that nothing is presented, that it is not a navigation
    // controller, or that another screen is on top, so one call can test both presence and
    // absence.
    template <class Screen>
    std::shared_ptr<Screen> presented() const {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(split->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }

    // True when the photo, thumbnail and cell folders are all there; a folder without a path
    // counts as missing.
    bool syncFoldersExist() const {
        for (const auto& folder : {SyncFolders::photoFolder(), SyncFolders::thumbnailFolder(), SyncFolders::cellFolder()}) {
            if (!folder || !std::filesystem::is_directory(*folder)) return false;
        }
        return true;
    }

    bool recommendationHasHome() const {
        return CloudsRecommendManagement::shareCloudsRecommendManagement().rootViewController() == home;
    }

    // Adds the record of a finished upload without transferring anything; done.bin itself is never
    // written here.
    void addFinishedUpload() {
        const std::string path = folder / "done.bin";
        auto info = std::make_shared<UploadInfo>(account, std::nullopt, "catalog", nullptr, TransferTypeDocument);
        auto content = std::make_shared<UploadContentInfo>(path, "done.bin", "");
        info->addUploadConent(content);
        uploader.addUploadFinishedTaskInfos(*info, *content);
    }
};

// Runs the one decision test below for each row of the table, with a fresh fixture every time.
class HomeDecisionTest : public PhotoViewControllerTest, public ::testing::WithParamInterface<DecisionCase> {};

// The columns follow DecisionCase: name, first-run key, network, remembered login type, user ID
// set, session login type, outcome. Several rows meet more than one condition and so pin the
// order. The first is a first run, offline with a remembered sign-in and signed in all at once,
// and passes only if the guide is considered first. The fourth shows the offline restore winning
// over a session user of another login type.
const DecisionCase kDecisions[] = {
    {"FirstRunBeatsARememberedSessionOffline", "1", false, "1", true, "1", Outcome::Guide},
    {"FirstRunOnlineWithNobody", "1", true, std::nullopt, false, std::nullopt, Outcome::Guide},
    {"OfflineWithARememberedSignIn", "0", false, "1", false, std::nullopt, Outcome::OfflineRestore},
    {"OfflineRestoreOverAnotherLoginType", std::nullopt, false, "1", true, "0", Outcome::OfflineRestore},
    {"OfflineSignedOut", "0", false, "0", false, std::nullopt, Outcome::SignIn},
    {"OfflineNeverSignedIn", std::nullopt, false, std::nullopt, false, std::nullopt, Outcome::SignIn},
    {"OfflineSignedInWithoutTheKey", "0", false, std::nullopt, true, "1", Outcome::SignedInStart},
    {"OnlineSignedIn", "0", true, "1", true, "1", Outcome::SignedInStart},
    {"OnlineUserOfAnotherLoginType", "0", true, "1", true, "0", Outcome::Nothing},
    {"OnlineWithNobody", "0", true, "1", false, std::nullopt, Outcome::SignIn},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, HomeDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HomeDecisionTest, ShowingTheHomeScreenTakesTheFirstBranchThatApplies) {
    const DecisionCase& decision = GetParam();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // An empty optional leaves the key unwritten, so the home screen meets a missing value and not
    // an empty string.
    if (decision.firstRun) defaults.setObject(Value(*decision.firstRun), PhotoViewController::kFirstRunKey);
    if (decision.loginTypeKey) defaults.setObject(Value(*decision.loginTypeKey), Common::kLoginTypeKey);
    setNetwork(decision.network);
    // Differs from the remembered account, so a restore that failed to replace the session's user
    // would be noticed.
    if (decision.userId) session.setUserID("13900000002");
    session.setLoginType(decision.loginType);

    show(home);

    const Outcome outcome = decision.outcome;
    // Comparing both sides as booleans checks two things in one line: the screen appears for its
    // own outcome and stays away for the others.
    EXPECT_EQ(presented<NewUserGuideViewController>() != nullptr, outcome == Outcome::Guide);
    EXPECT_EQ(home->newUser() != nullptr, outcome == Outcome::Guide);
    EXPECT_EQ(presented<UserLoginViewController>() != nullptr, outcome == Outcome::SignIn);
    if (outcome == Outcome::Guide) {
        EXPECT_EQ(defaults.stringForKey(PhotoViewController::kFirstRunKey), Value("0")) << "the guide ends the first run";
    }
    if (outcome == Outcome::OfflineRestore) {
        EXPECT_EQ(session.userID(), account);
        EXPECT_EQ(session.passWord(), "kept-secret") << "from the keychain";
        EXPECT_EQ(session.online(), "0");
        EXPECT_EQ(session.loginType(), "1");
        EXPECT_EQ(session.diskSize(), "1024");
        EXPECT_EQ(session.freeDiskSize(), "512");
        EXPECT_EQ(session.photoCatalogID(), "photos-7");
        // The defaults hold no video catalog, and the restore must not make one up from the photo
        // catalog.
        EXPECT_EQ(session.videoCatalogID(), std::nullopt);
        EXPECT_TRUE(home->isFirstAppear());
    }
    // Creating the sync folders belongs to the signed-in start alone; even an offline restore does
    // not do it.
    EXPECT_EQ(syncFoldersExist(), outcome == Outcome::SignedInStart);
    // Brackets the delay: 3.4 seconds after the screen has settled the manager must still be
    // empty, and at 3.4 + 0.2 = 3.6 seconds it must have the home screen.
    screenDriver.advance(3.4);
    EXPECT_FALSE(recommendationHasHome());
    screenDriver.advance(0.2);
    EXPECT_EQ(recommendationHasHome(), outcome == Outcome::SignedInStart);
}

TEST_F(PhotoViewControllerTest, AnOfflineRestoreReloadsTheQueuesOnlyOnTheFirstShowingOfEachHomeScreen) {
    setNetwork(false);
    UserDefaults::standardUserDefaults().setObject(Value("1"), Common::kLoginTypeKey);
    // Queued before the screen shows, so that the reload has something to drop.
    addFinishedUpload();
    show(home);
    EXPECT_TRUE(uploader.finishedTaskInfos().empty()) << "reloaded from a user without an archive";

    // Kept in the queue but not in its file: a reload would drop it.
    addFinishedUpload();
    std::filesystem::remove(Paths::documentsDirectory() + "/" + account + Uploader::kArchiveSuffix);
    // Called directly to repeat the appearance on the same object; going through show again would
    // build new containers around it.
    home->viewWillAppear(false);
    EXPECT_EQ(uploader.finishedTaskInfos().size(), 1u) << "the same screen does not reload again";

    // The once-only rule belongs to the screen object and not to the application, so a second
    // instance must reload again.
    auto next = std::make_shared<PhotoViewController>(PhotoViewController::kNibName);
    show(next);
    EXPECT_TRUE(uploader.finishedTaskInfos().empty()) << "a new home screen reloads once more";
}

TEST_F(PhotoViewControllerTest, APasswordIsNeverRestoredFromTheUserDefaults) {
    setNetwork(false);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value("1"), Common::kLoginTypeKey);
    // Planted as bait: if the restore read the password from the defaults, this value would turn
    // up in the session.
    defaults.setObject(Value("stale-in-defaults"), "password");
    RememberedPassword::forget(account);

    show(home);

    // Shows that the restore did run, so the missing password below comes from the emptied
    // keychain and not from a skipped branch.
    EXPECT_EQ(session.userID(), account);
    EXPECT_EQ(session.passWord(), std::nullopt);
}

TEST_F(PhotoViewControllerTest, TheGuideEndsInTheSignInOnItsOwnNavigationController) {
    UserDefaults::standardUserDefaults().setObject(Value("1"), PhotoViewController::kFirstRunKey);
    show(home);
    const auto guide = presented<NewUserGuideViewController>();
    ASSERT_TRUE(guide);

    // Stands in for a tap on the start button, which would need a scroll to the fourth page first.
    guide->beginFeel();
    screenDriver.advance(1);

    EXPECT_TRUE(presented<UserLoginViewController>());
    // The sign-in replaces the guide on top of the same navigation controller, so the split view
    // presents nothing new.
    EXPECT_EQ(guide->navigationController(), split->presentedViewController());
    EXPECT_EQ(home->newUser(), guide) << "kept while it shows";
}

// Shared by the home and video screens, which need no common base for it. It returns void because
// GoogleTest's ASSERT macros return from the function they stand in, so a failure ends this helper
// but not the calling test.
template <class Screen>
void checkPopoverButton(testsupport::ScreenDriver& driver, const std::shared_ptr<Screen>& screen) {
    driver.show(screen->view());
    ASSERT_TRUE(screen->toolbar());
    // A copy of the list, not a reference, so it still holds the old items after the toolbar
    // changes.
    const auto before = screen->toolbar()->items();
    auto item = std::make_shared<UIBarButtonItem>("Root View Controller", UIBarButtonItemStyle::Bordered, std::weak_ptr<void>(), nullptr);

    screen->showRootPopoverButtonItem(item);
    ASSERT_EQ(screen->toolbar()->items().size(), before.size() + 1);
    EXPECT_EQ(screen->toolbar()->items().front(), item);

    screen->invalidateRootPopoverButtonItem(item);
    // Comparing whole lists also shows that the remaining buttons kept their order.
    EXPECT_EQ(screen->toolbar()->items(), before);
}

TEST_F(PhotoViewControllerTest, ThePopoverButtonGoesFirstOnTheToolbarAndLeavesIt) {
    checkPopoverButton(screenDriver, home);
    // The video screen is built from the home screen's nib name here and must treat the button in
    // the same way.
    checkPopoverButton(screenDriver, std::make_shared<VideoViewController>(PhotoViewController::kNibName));
}

// The exchange itself is CrashLogUpload's; the home screen offers it under
// its own overlay.
TEST_F(PhotoViewControllerTest, TheCrashLogOfferShowsTheHomeScreensOverlayWhileItUploads) {
    const std::string log = Paths::documentsDirectory() + "/CashLog.txt";
    // An ofstream does not create missing folders and would fail silently, leaving no log to be
    // found.
    std::filesystem::create_directories(Paths::documentsDirectory());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // home screen looks for it.
    std::ofstream(log) << "crash";
    // Loads the view first, because the overlay checked below belongs to it.
    home->view();
    home->debugfileAtPhoto();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), "检测到您上一次异常退出，是否上传故障日志？");
    // Finding the log must not start the overlay; that waits until the user agrees to upload.
    EXPECT_FALSE(home->progressHUD()->showStarted());
    alerts.front()->tapButtonWithTitle("上传");
    // Looked at as soon as the tap is handled: the exchange's reply may follow at once.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return home->progressHUD()->showStarted().has_value(); },
                                         std::chrono::seconds(5)));
    // Lets the exchange finish before the log is removed, so that no later test is offered a crash
    // upload.
    screenDriver.settle();
    std::filesystem::remove(log);
}

TEST_F(PhotoViewControllerTest, LandscapeOnlyAndTheToolbarGoesWithTheView) {
    home->view();
    EXPECT_TRUE(home->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(home->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(home->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    EXPECT_EQ(home->loginCount(), 0);
    ASSERT_TRUE(home->progressHUD());
    EXPECT_EQ(home->progressHUD()->superview().get(), home->view().get());
    // Called directly, as the system would on unloading the view; the screen must then let go of
    // its toolbar.
    home->viewDidUnload();
    EXPECT_EQ(home->toolbar(), nullptr);
}

}  // namespace
