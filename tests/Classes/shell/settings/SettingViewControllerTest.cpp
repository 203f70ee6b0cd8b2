/*
 * Runs the settings sheet as a user would, inside a split view on a test window, with sign-in,
 * sign-out and store lookup answered by a loopback server. SetUp puts an online account with known
 * disk sizes into the shared session; a test then adjusts session, defaults or network, calls
 * open(), and acts through the screen driver. Results are read from the controls, visible alerts,
 * stored defaults, recorded requests and the notifications gathered in `posted`. Much of this
 * state belongs to process-wide singletons, so a test must arrange it before open() and TearDown
 * has to put it back.
 */
#include "Classes/shell/settings/SettingViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/VersionCheckSettings.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/settings/AboutViewController.h"
#include "Classes/shell/settings/FeedBackViewController.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "Classes/shell/PhotoViewController.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/settings/SettingInfoCell.h"
#include "Classes/shell/settings/StorageUsage.h"
#include "Classes/shell/TransferBadge.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "support/app/MeantClipping.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/stores/SecretWitness.h"
#include "support/app/SignInChainFixture.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/AppStoreLookup.h"

namespace velora::app {
namespace {

using platform::net::kReachabilityFlagIsWWAN;
using platform::net::kReachabilityFlagReachable;
using testserver::AppStoreLookup;

constexpr const char* kNoNetwork = "当前网络不可用！";

// The sizes are StorageUsage's (see its tests): the sheet's operations give its answers.
TEST(SettingViewControllerSizes, TheSheetsSizesAreTheStorageUsages) {
    EXPECT_EQ(SettingViewController::getCapacity(2560), StorageUsage::capacityText(2560));
    EXPECT_FLOAT_EQ(SettingViewController::diskMegabytes("4096"), 4096);
    // Used space is the total less the free part: 4096 - 1024 = 3072, and 3072 / 4096 = 0.75. The
    // fixture stores the same two sizes in the session, so these numbers return in the header and
    // the progress bar.
    EXPECT_FLOAT_EQ(SettingViewController::usedMegabytes("4096", "1024"), 3072);
    EXPECT_FLOAT_EQ(SettingViewController::usedShare("4096", "1024"), 0.75f);
}

// The settings sheet over a split view on the key window, with the
// loopback's sign-in chain, its App Store lookup, and the account signed in.
class SettingViewControllerTest : public testsupport::SignInChainFixture {
protected:
    // Optional because it is built after the base fixture's SetUp and destroyed before the base's
    // TearDown, a narrower life than that of the test object.
    std::optional<testsupport::ScreenDriver> driver;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();
    std::shared_ptr<SettingViewController> settings;
    std::shared_ptr<UINavigationController> sheet;
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // Points into the loopback and owns nothing; it is set in SetUp.
    AppStoreLookup* lookup = nullptr;
    std::vector<std::string> opened;
    // Notifications in the order they arrived. The two backup notifications are kept by name, the
    // transfer counter's as "count " followed by the text it carried.
    std::vector<std::string> posted;

    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    void SetUp() override {
        SignInChainFixture::SetUp();
        driver.emplace();
        network = platform::net::ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        lookup = &loopback->appStore();
        // The store of the server set, as the application finds it: the loopback's.
        VersionCheckSettings::shared() = VersionCheckSettings();
        // This number ends the store page address that the update check is expected to open.
        VersionCheckSettings::shared().storeId = "123";
        // The installed version, against which the published versions in TheUpdateCheck are
        // compared.
        Bundle::mainBundle().setObjectForInfoDictionaryKey(Bundle::kVersionKey, "1.0");
        Common::sharedManager().setURLOpener([this](const std::string& address) { opened.push_back(address); });

        split->setViewControllers({std::make_shared<UINavigationController>(std::make_shared<UIViewController>()),
                                   std::make_shared<UINavigationController>(std::make_shared<UIViewController>())});
        driver->keyWindow()->setRootViewController(split);
        // A completed sign-out replaces the detail side with what this factory makes. SetUp fills
        // that side with a plain view controller, so finding a PhotoViewController there later
        // proves that the replacement took place.
        Common::sharedManager().setSignOutScreens({
            .splitView = split,
            .makeHomeScreen = []() -> std::shared_ptr<UIViewController> {
                return std::make_shared<UINavigationController>(std::make_shared<PhotoViewController>("PhotoView"));
            },
        });
        testsupport::MeantClipping::markSettingsSheet(driver->layoutCheck());
        testsupport::MeantClipping::markFirstRunGuide(driver->layoutCheck());
        // The rows opened from the foot of the list scroll its head under
        // the navigation bar.
        driver->layoutCheck().markMeantToClipWhere([this](const UIView& view) {
            // The layout check may run while no sheet exists, before the first open() for
            // instance, so the pointer and its table are tested before use.
            return settings && settings->table() && view.isDescendantOfView(settings->table().get());
        });
        // The starting point is an online account that is no guest: for both values "1" is the
        // ordinary state and "0" the degraded one. The sizes are megabytes, 3072 of 4096 used,
        // shown as 3.0G/4.0G.
        session.setUserID(subscriber.account);
        session.setLoginType("1");
        session.setOnline("1");
        session.setGuestUser("1");
        session.setDiskSize("4096");
        session.setFreeDiskSize("1024");
        // One entry is put in so that a cleared list can be told from one that was left alone.
        session.setCachPicArray(Array::make({Value("cached")}));
        settingSpaceAnimateFlag = false;
        for (const char* name : {Uploader::kAutomaticBackupTaskFinishedNotification,
                                 BackupSettings::kUploadBackupTaskCountNotification}) {
            // The observers are registered under `this`, which lets TearDown remove all three with
            // one call. The lambda copies the name pointer, since the loop variable is gone by the
            // time a notification comes.
            NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this, name](const Notification&) {
                posted.push_back(name);
            });
        }
        NotificationCenter::defaultCenter().addObserver(
            this, TransferBadge::kUpDownloaderCountNotification, nullptr, [this](const Notification& note) {
                // The sender of this notification is read as a pointer to a std::string, so
                // whoever posts it must pass one. A count of "0" is recorded as "count 0".
                posted.push_back(std::string("count ") + *static_cast<const std::string*>(note.sender));
            });
    }
    void TearDown() override {
        // Goes first because the observers write into `posted`: whatever the later steps post,
        // stopping the backup included, no longer reaches this object.
        NotificationCenter::defaultCenter().removeObserver(this);
        testsupport::dismissVisibleAlerts();
        Common& common = Common::sharedManager();
        common.stopBackupOperation();
        common.setURLOpener(nullptr);
        common.setSignOutScreens({});
        common.setPicType(0);
        common.setIschooseSettingPic(false);
        // The window lets go of the split view before the test's own pointers are released. The
        // driver has to be alive for this step, which is why it is reset further down.
        driver->keyWindow()->setRootViewController(nullptr);
        sheet.reset();
        settings.reset();
        split.reset();
        // These setters share one signature, so a list of member pointers can pass nullopt to each
        // in turn. A value left behind would be seen by the next test, as the session is a
        // singleton.
        for (auto clear : {&AppContextManagement::setUserID, &AppContextManagement::setOnline,
                           &AppContextManagement::setGuestUser, &AppContextManagement::setDiskSize,
                           &AppContextManagement::setFreeDiskSize, &AppContextManagement::setLoginType,
                           &AppContextManagement::setAasLogoutToken}) {
            (session.*clear)(std::nullopt);
        }
        session.setIsNewUser(false);
        session.setIsLogoff(false);
        RememberedPassword::forget(subscriber.account);
        CloudModelControl::defaultCloudModelControl().setDropBox(nullptr);
        Bundle::mainBundle().restoreDefaults();
        NetworkFlagsSource::install(nullptr);
        driver.reset();
        SignInChainFixture::TearDown();
        VersionCheckSettings::shared() = VersionCheckSettings();
    }

    // The sheet as the master list presents it.
    void open() {
        // A sheet that is still up is dismissed first, so tests can call this repeatedly in a loop
        // and get a newly built controller each time. That makes a reopened sheet read its state
        // from the stores rather than from old controls.
        if (split->presentedViewController()) split->dismissViewControllerAnimated(false);
        settings = std::make_shared<SettingViewController>(SettingViewController::kNibName);
        sheet = std::make_shared<UINavigationController>(settings);
        sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
        split->presentViewController(sheet, false);
        driver->settle();
    }
    // Runs until `done`; whenever no request is on its way, time moves on.
    bool wait(const std::function<bool()>& done) {
        // Bounded at 400 rounds of at most 30 ms, about 12 seconds of waiting on the run loop. The
        // driver's clock moves by 0.3 s only in rounds with no request under way, so timers and
        // animations do not overtake a reply that is still coming. The last call to done() catches
        // a condition met by the final advance.
        for (int step = 0; step < 400; ++step) {
            if (RunLoop::main().runUntil(done, std::chrono::milliseconds(30))) return true;
            if (quiet()) driver->advance(0.3);
        }
        return done();
    }
    int signOutRequests() {
        const auto requests = server.recorder().requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& recorded) {
            return recorded.path == testserver::SignInService::kSignOutPath;
        }));
    }
    std::vector<std::string> alertMessages() { return SignInChainFixture::alertMessages(); }
    std::shared_ptr<UITableViewCell> cell(int section, int row) {
        // The helper takes section before row, while indexPathForRow takes the row first. tapRow
        // callers build their paths in that second order too.
        return settings->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section));
    }
    std::shared_ptr<UISwitch> wifiSwitch() {
        return std::dynamic_pointer_cast<SettingInfoCell>(cell(0, 0))->userSwitch;
    }
    std::shared_ptr<UIView> header() {
        // Asks the controller for the header instead of looking at the screen, so the answer
        // reflects the network and session at the moment of the call. What is really displayed has
        // to be read through screenText().
        return settings->tableViewViewForHeaderInSection(*settings->table(), 0);
    }
    std::vector<std::string> headerTexts() {
        // The texts follow the order of the subviews: account, kind of login, online status, then
        // used and total space. Tests pick the status with at(2) and the sizes with at(3), so a
        // label inserted earlier would shift them.
        std::vector<std::string> texts;
        const auto shown = header();
        for (const auto& view : shown->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) texts.push_back(label->text());
        return texts;
    }
    // Runs the update check to its end; the messages of the alerts it left.
    std::vector<std::string> checkForUpdate() {
        driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(0, 4));
        // The end is recognised by the checking flag going down, whichever way the lookup turned
        // out. The alerts are left standing, so a caller that checks again has to dismiss them or
        // press a button first.
        EXPECT_TRUE(wait([this] { return !settings->isCheckingVersion(); }));
        return alertMessages();
    }
    void signInAtTheService() {
        request->testLogin(subscriber.account, subscriber.password);
        ASSERT_TRUE(wait([this] { return delegate->heard("1010/0"); }));
        session.setUserID(subscriber.account);
        ASSERT_TRUE(session.aasLogoutToken());
        // The password is remembered here by hand, so that the sign-out tests can see whether it
        // was forgotten or kept.
        ASSERT_TRUE(RememberedPassword::save(subscriber.account, subscriber.password));
    }
    void confirmSignOut() {
        driver->tap(*settings->logoutButton());
        ASSERT_EQ(alertMessages(), std::vector<std::string>{"是否退出当前登录？"});
        // Returns without waiting. A sign-out that sends nothing is already finished at this
        // point, while one that asks the service still has to be waited for.
        driver->pressAlertButton("确定");
    }
    // Lets requests that must not come have their chance.
    void calm() {
        // Five rounds, each letting running requests end and then moving the clock by 0.3 s, give
        // 1.5 s in which a delayed request could start. Without this a check for zero requests
        // could pass merely by looking too early.
        for (int step = 0; step < 5; ++step) {
            RunLoop::main().runUntil([this] { return quiet(); }, std::chrono::seconds(5));
            driver->advance(0.3);
        }
    }
    // Both conditions are needed: a session without a user ID is not yet one that was signed out.
    bool signedOut() const { return !session.userID() && session.isLogoff(); }
    std::shared_ptr<UIViewController> detailTop() {
        // Index 1 is the detail side of the split view. The result is null when that side holds
        // something other than a navigation controller.
        auto detail = std::dynamic_pointer_cast<UINavigationController>(split->viewControllers().at(1));
        return detail ? detail->topViewController() : nullptr;
    }
};

TEST_F(SettingViewControllerTest, TheSwitchesShowTheStoredKeys) {
    struct Case {
        std::optional<bool> wifi, all, fresh;
    };
    // An empty value means that the key is removed, which must show as off. In the other two cases
    // the all-photos value is the opposite of its neighbours, so reading a neighbour's key for
    // that switch would be noticed.
    const Case cases[] = {{std::nullopt, std::nullopt, std::nullopt}, {true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        for (const auto& [key, value] : {std::pair{UpDownloaderCommon::kWifiBackupKey, c.wifi},
                                         std::pair{BackupSettings::kAutomaticSynchronizationKey, c.all},
                                         std::pair{BackupSettings::kNewImageBackupKey, c.fresh}}) {
            if (value) defaults().setBool(*value, key);
            else defaults().removeObjectForKey(key);
        }
        // The keys have to be stored before the sheet is built, because the switches take their
        // position from them on opening.
        open();
        EXPECT_EQ(wifiSwitch()->isOn(), c.wifi.value_or(false));
        EXPECT_EQ(settings->synchroBtn()->isOn(), c.all.value_or(false));
        EXPECT_EQ(settings->isOnOffFlag(), c.all.value_or(false));
        EXPECT_EQ(settings->backupNewBtn()->isOn(), c.fresh.value_or(false));
        EXPECT_EQ(settings->isBackupNewBtnOnFlag(), c.fresh.value_or(false));
        split->dismissViewControllerAnimated(false);
    }
}

TEST_F(SettingViewControllerTest, TheTableAndTheAccountHeader) {
    open();
    EXPECT_EQ(settings->table()->style(), UITableViewStyle::Grouped);
    EXPECT_EQ(settings->title(), "设置");
    std::vector<std::string> titles;
    UITableView& table = *settings->table();
    for (int section = 0; section < settings->numberOfSectionsInTableView(table); ++section) {
        for (int row = 0; row < settings->tableViewNumberOfRowsInSection(table, section); ++row) {
            // The cells are requested from the data source rather than from the table, so rows
            // scrolled out of view are covered as well. Rows that are not a SettingInfoCell carry
            // their title in the standard text label.
            const auto shown = settings->tableViewCellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(row, section));
            const auto info = std::dynamic_pointer_cast<SettingInfoCell>(shown);
            titles.push_back(info ? info->userInfoLabel->text() : shown->textLabel()->text());
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"仅在wifi条件下备份", "备份全部照片", "仅备份最新照片", "上传图片质量",
                                                "新手引导", "意见反馈", "将Velora推荐给好友", "检查更新", "关于"}));
    EXPECT_EQ(header()->frame(), (CGRect{{0, 0}, {540, 120}}));
    EXPECT_EQ(headerTexts(),
              (std::vector<std::string>{subscriber.account, "当前登录Tolvan帐号", "(在线)", "3.0G/4.0G"}));
    EXPECT_EQ(settings->synchroBtn()->frame().origin.x, 410);
}

TEST_F(SettingViewControllerTest, TheStatusFollowsTheNetworkAndTheSession) {
    struct Case {
        bool network;
        const char* online;
        const char* status;
    };
    // Online is shown when the network is reachable and the session is online; either one missing
    // gives offline. Cases change under an open sheet, as headerTexts() asks for the header anew.
    const Case cases[] = {{true, "1", "(在线)"}, {true, "0", "(离线)"}, {false, "1", "(离线)"}, {false, "0", "(离线)"}};
    open();
    for (const Case& c : cases) {
        network->setFlags(c.network ? std::uint32_t{kReachabilityFlagReachable} : 0);
        session.setOnline(c.online);
        EXPECT_EQ(headerTexts().at(2), c.status) << c.network << c.online;
    }
}

TEST_F(SettingViewControllerTest, TheShownStatusFollowsReachability) {
    open();
    EXPECT_NE(driver->screenText().find("(在线)"), std::string::npos);
    network->setFlags(0);
    // The sheet stays open and the text is read from the screen, so this covers the refresh of
    // labels already displayed. The old status must also be gone, not just joined by the new one.
    NotificationCenter::defaultCenter().post(UpDownloaderCommon::kReachabilityChangedNotification);
    driver->settle();
    EXPECT_NE(driver->screenText().find("(离线)"), std::string::npos);
    EXPECT_EQ(driver->screenText().find("(在线)"), std::string::npos);
}

TEST_F(SettingViewControllerTest, TheUsedSpaceSweepsOnlyWhenAskedWhileOnline) {
    struct Case {
        bool flag;
        const char* online;
        bool sweeps;
    };
    // The sweep needs both the flag and an online session, so each of the two is missing once.
    for (const Case& c : {Case{true, "1", true}, Case{true, "0", false}, Case{false, "1", false}}) {
        settingSpaceAnimateFlag = c.flag;
        session.setOnline(c.online);
        open();
        // The resting value is 75, from 3072 of 4096. A bar caught above 80 right after opening is
        // therefore still on its way, whereas without a sweep it stands at 75 from the start.
        const float shown = settings->progressBar()->presentValue();
        if (c.sweeps) {
            EXPECT_GT(shown, 80) << c.flag << c.online;
        } else {
            EXPECT_FLOAT_EQ(shown, 75) << c.flag << c.online;
        }
        // A sweep uses the flag up. Offline the flag was raised but no sweep ran, so it stays
        // raised: true && !false is true.
        EXPECT_EQ(settingSpaceAnimateFlag, c.flag && !c.sweeps);
        // Two seconds are enough for a running sweep to end, after which every case has to rest at
        // the same share.
        driver->advance(2.0);
        EXPECT_NEAR(settings->progressBar()->presentValue(), 75, 0.5);
        split->dismissViewControllerAnimated(false);
    }
}

TEST_F(SettingViewControllerTest, ADiskSizeOfZeroShowsNoShare) {
    // A total of zero would make the share 0 / 0, so the controller has to answer 0 for it instead
    // of dividing.
    session.setDiskSize("0");
    session.setFreeDiskSize("0");
    open();
    EXPECT_FLOAT_EQ(settings->progressBar()->presentValue(), 0);
    EXPECT_EQ(headerTexts().at(3), "0.0MB/0.0MB");
}

TEST_F(SettingViewControllerTest, TheWifiSwitchStoresItsState) {
    open();
    driver->toggleSwitch(*wifiSwitch());
    EXPECT_TRUE(defaults().objectForKey(UpDownloaderCommon::kWifiBackupKey).boolValue());
    driver->toggleSwitch(*wifiSwitch());
    EXPECT_FALSE(defaults().objectForKey(UpDownloaderCommon::kWifiBackupKey).boolValue());
    // Switching off stores an explicit false. This check tells it from a removed key, which would
    // show as off just the same.
    EXPECT_FALSE(defaults().objectForKey(UpDownloaderCommon::kWifiBackupKey).isNil());
}

TEST_F(SettingViewControllerTest, TurningABackupSwitchOnStoresOnlyItsKey) {
    open();
    driver->toggleSwitch(*settings->synchroBtn());
    EXPECT_TRUE(defaults().boolForKey(BackupSettings::kAutomaticSynchronizationKey));
    // The other switch was never on, so its key has to stay missing and not be written as false.
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kNewImageBackupKey).isNil());
    EXPECT_TRUE(settings->isOnOffFlag());
    EXPECT_EQ(std::count(posted.begin(), posted.end(), BackupSettings::kUploadBackupTaskCountNotification), 0)
        << "nothing was turned off";
    EXPECT_EQ(settings->progressHUD()->labelText(), "开启自动备份...");
}

TEST_F(SettingViewControllerTest, TheNewPhotosSwitchTurnsTheAllPhotosSwitchOff) {
    // Stored before open(), so the sheet starts with the all-photos switch on and the new-photos
    // switch has something to turn off.
    defaults().setBool(true, BackupSettings::kAutomaticSynchronizationKey);
    open();
    driver->toggleSwitch(*settings->backupNewBtn());
    EXPECT_FALSE(settings->synchroBtn()->isOn());
    EXPECT_FALSE(settings->isOnOffFlag());
    EXPECT_FALSE(defaults().boolForKey(BackupSettings::kAutomaticSynchronizationKey));
    EXPECT_FALSE(defaults().objectForKey(BackupSettings::kAutomaticSynchronizationKey).isNil());
    // The order matters: the finished notice for the running backup comes before the changed task
    // count. Further notifications may follow, so just the first two are compared.
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(posted.begin(), posted.begin() + 2),
              (std::vector<std::string>{Uploader::kAutomaticBackupTaskFinishedNotification,
                                        BackupSettings::kUploadBackupTaskCountNotification}));
    EXPECT_TRUE(defaults().boolForKey(BackupSettings::kNewImageBackupKey));
    // Turning the new-photos backup on records the current second of the year, and turning it off
    // below removes that key altogether, unlike the on/off key, which stays as false.
    EXPECT_EQ(defaults().integerForKey(BackupSettings::kCurrentTimeKey), BackupSettings::secondOfYearNow());
    EXPECT_TRUE(settings->isBackupNewBtnOnFlag());

    // Emptied so that the search at the end can find only a task count posted from here on. The
    // clock is then moved half a second past the starting phase, so the second toggle does not
    // fall into it.
    posted.clear();
    driver->advance(SettingViewController::kBackupStartingSeconds + 0.5);
    driver->toggleSwitch(*settings->backupNewBtn());
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kCurrentTimeKey).isNil());
    EXPECT_FALSE(defaults().boolForKey(BackupSettings::kNewImageBackupKey));
    EXPECT_NE(std::find(posted.begin(), posted.end(), BackupSettings::kUploadBackupTaskCountNotification), posted.end());
}

TEST_F(SettingViewControllerTest, AnOffSwitchWhoseFlagIsOffChangesNothing) {
    open();
    // The handlers are called directly while switches and flags are both off. Nothing was running,
    // so there is nothing to stop: no notification goes out and no key is created.
    settings->PhotoAlbumAutomaticSynchronization();
    settings->backupNewImage();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kAutomaticSynchronizationKey).isNil());
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kNewImageBackupKey).isNil());
}

TEST_F(SettingViewControllerTest, WithoutANetworkTheSwitchIsStoredAndTold) {
    // Being without a network is reported by an alert but does not undo the user's choice: the key
    // is written and the flag is raised all the same.
    network->setFlags(0);
    open();
    driver->toggleSwitch(*settings->synchroBtn());
    EXPECT_TRUE(defaults().boolForKey(BackupSettings::kAutomaticSynchronizationKey));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{kNoNetwork});
    EXPECT_TRUE(settings->isOnOffFlag());
}

TEST_F(SettingViewControllerTest, ThePictureQualitySwitchSetsTheUploadQuality) {
    open();
    EXPECT_EQ(settings->picQuality()->text(), "原始大小");
    driver->toggleSwitch(*settings->swithBtn());
    // Type 1 is the compressed upload and 0 the original size. The second flag records that the
    // user made a choice.
    EXPECT_EQ(Common::sharedManager().picType(), 1);
    EXPECT_TRUE(Common::sharedManager().ischooseSettingPic());
    EXPECT_EQ(settings->picQuality()->text(), "压缩图片质量");
    split->dismissViewControllerAnimated(false);
    // The new controller has no memory of the old switch, so its position has to come from the
    // shared Common object. TearDown sets that back to 0 for the next test.
    open();
    EXPECT_TRUE(settings->swithBtn()->isOn()) << "kept for the run of the process";
    driver->toggleSwitch(*settings->swithBtn());
    EXPECT_EQ(Common::sharedManager().picType(), 0);
    EXPECT_EQ(settings->picQuality()->text(), "原始大小");
}

TEST_F(SettingViewControllerTest, RowsOpenTheGuideFeedbackAboutAndTheRecommendation) {
    open();
    driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(0, 2));
    // The guide row raises the new-user flag before showing the guide full screen; TearDown lowers
    // it again.
    EXPECT_TRUE(session.isNewUser());
    const auto guide = settings->presentedViewController();
    ASSERT_NE(std::dynamic_pointer_cast<NewUserGuideViewController>(guide), nullptr);
    EXPECT_EQ(guide->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
    settings->dismissViewControllerAnimated(false);

    // Feedback and about are pushed onto the sheet's own navigation stack, unlike the guide, which
    // is presented over it. After each push the clock moves a second so that the transition is
    // over before the page is popped.
    auto navigation = settings->navigationController();
    driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(1, 2));
    driver->advance(1);
    const auto feedback = std::dynamic_pointer_cast<FeedBackViewController>(navigation->topViewController());
    ASSERT_NE(feedback, nullptr);
    EXPECT_TRUE(feedback->isPushFromSetting());
    navigation->popViewControllerAnimated(false);
    driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(1, 4));
    driver->advance(1);
    EXPECT_NE(std::dynamic_pointer_cast<AboutViewController>(navigation->topViewController()), nullptr);
    navigation->popViewControllerAnimated(false);

    driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(0, 3));
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "微博推荐");
}

TEST_F(SettingViewControllerTest, TheUpdateCheck) {
    // The installed version is "1.0", and any different text offers the download, even the older
    // "0.9": the versions are compared for equality, not for order. A reply without a usable
    // version, be it broken JSON or a number in place of text, counts as up to date. With two
    // results the last one decides, so "1.0" followed by "3" offers an update. The failure message
    // is kept for a lookup that gets no reply.
    struct Case {
        const char* name;
        std::function<void(AppStoreLookup&)> arrange;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"equal", [](AppStoreLookup& store) { store.setPublishedVersion("1.0"); }, {"已经是最新版本!"}},
        {"newer", [](AppStoreLookup& store) { store.setPublishedVersion("1.1"); }, {"是否获取最新版本？"}},
        {"older", [](AppStoreLookup& store) { store.setPublishedVersion("0.9"); }, {"是否获取最新版本？"}},
        {"none", [](AppStoreLookup& store) { store.setPublishedVersion(std::nullopt); }, {"已经是最新版本!"}},
        {"not JSON", [](AppStoreLookup& store) { store.setRawReply("<html>"); }, {"已经是最新版本!"}},
        {"version no text", [](AppStoreLookup& store) { store.setRawReply(R"({"results":[{"version":2}]})"); },
         {"已经是最新版本!"}},
        {"last of two", [](AppStoreLookup& store) { store.setRawReply(R"({"results":[{"version":"1.0"},{"version":"3"}]})"); },
         {"是否获取最新版本？"}},
        {"failed", [](AppStoreLookup&) { VersionCheckSettings::shared().lookupAddress = "http://127.0.0.1:1/lookup?id=%@"; },
         {"检查更新失败，请稍后再试!"}},
    };
    open();
    // The failing case overwrites the lookup address, so the loopback's settings are saved here
    // and restored after every round.
    const VersionCheckSettings loopbackStore = VersionCheckSettings::shared();
    for (const Case& c : cases) {
        // A raw reply from an earlier case is dropped first, so that the version a case publishes
        // is what the store answers with.
        lookup->setRawReply(std::nullopt);
        c.arrange(*lookup);
        EXPECT_EQ(checkForUpdate(), c.alerts) << c.name;
        testsupport::dismissVisibleAlerts();
        VersionCheckSettings::shared() = loopbackStore;
    }
    lookup->setPublishedVersion("2.0");
    // The returned messages are ignored, as the alert itself is needed: its confirm button is what
    // opens the store page.
    checkForUpdate();
    driver->pressAlertButton("确定");
    EXPECT_EQ(opened, std::vector<std::string>{server.baseUrl() + AppStoreLookup::kStorePagePrefix + "123"});
}

TEST_F(SettingViewControllerTest, TheUpdateCheckNeedsANetwork) {
    network->setFlags(0);
    open();
    // Lookups are compared with a count taken beforehand, so the test does not depend on what was
    // asked earlier. The checking flag is read right after the tap and has to be down, because the
    // check never began.
    const int before = lookup->lookups();
    driver->tapRow(*settings->table(), NSIndexPath::indexPathForRow(0, 4));
    EXPECT_FALSE(settings->isCheckingVersion());
    EXPECT_EQ(alertMessages(), std::vector<std::string>{kNoNetwork});
    EXPECT_EQ(lookup->lookups(), before);
}

TEST_F(SettingViewControllerTest, ALateStoreReplyAfterTheDismissalShowsNothing) {
    lookup->setPublishedVersion("2.0");
    open();
    // Started directly, without pumping, so the request is still open when the sheet is cancelled.
    settings->getNewVersion();
    ASSERT_TRUE(settings->isCheckingVersion());
    // Watches the controller without keeping it alive. Once the two fixture pointers are reset, a
    // pending request that held on to it would show up as an unexpired pointer.
    std::weak_ptr<SettingViewController> gone = settings;
    settings->cancel();
    EXPECT_FALSE(settings->isCheckingVersion());
    settings.reset();
    sheet.reset();
    // The store's answer is allowed to arrive now, with its receiver gone. It must neither raise
    // an alert nor bring the controller back.
    ASSERT_TRUE(testsupport::QuietNetwork::settleExchanges());
    driver->advance(1);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(gone.expired());
    // Posted with the controller already destroyed, to show that it took its reachability observer
    // with it.
    NotificationCenter::defaultCenter().post(UpDownloaderCommon::kReachabilityChangedNotification);
}

TEST_F(SettingViewControllerTest, CancellingTheSignOutKeepsTheSession) {
    open();
    driver->tap(*settings->logoutButton());
    ASSERT_EQ(alertMessages(), std::vector<std::string>{"是否退出当前登录？"});
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->tag(), SettingViewController::kSignOutAlertTag);
    driver->pressAlertButton("取消");
    calm();
    EXPECT_EQ(session.userID(), subscriber.account);
    // The very same sheet must still be presented; a newly opened one would not pass.
    EXPECT_EQ(split->presentedViewController(), sheet);
    EXPECT_EQ(signOutRequests(), 0);
}

TEST_F(SettingViewControllerTest, AnOnlineSignOutIsConfirmedByTheServiceFirst) {
    signInAtTheService();
    open();
    // Copied before the sign-out, so it can be compared with the request body afterwards whatever
    // becomes of the session's own value.
    const std::string token = *session.aasLogoutToken();
    confirmSignOut();
    EXPECT_EQ(settings->progressHUD()->labelText(), "正在注销...");
    // The progress text is checked before this wait because the account may leave the session only
    // once the service has agreed.
    ASSERT_TRUE(wait([this] { return signedOut(); }));
    const auto signOuts = server.recorder().requests();
    const auto found = std::find_if(signOuts.begin(), signOuts.end(), [](const auto& recorded) {
        return recorded.path == testserver::SignInService::kSignOutPath;
    });
    ASSERT_NE(found, signOuts.end());
    EXPECT_NE(found->body.find("<token>" + token + "</token>"), std::string::npos);
    EXPECT_NE(found->body.find("<msisdn>" + subscriber.account + "</msisdn>"), std::string::npos);
    EXPECT_EQ(RememberedPassword::read(subscriber.account), std::nullopt);
    EXPECT_EQ(defaults().stringForKey("loginType").string(), "0");
    EXPECT_EQ(defaults().stringForKey("autoLogin").string(), "0");
    EXPECT_TRUE(defaults().objectForKey("password").isNil()) << "no password in the defaults";
    // The whole list is compared, so the counter going to zero must be the one notification
    // recorded; no backup notice may accompany it.
    EXPECT_EQ(posted, std::vector<std::string>{"count 0"});
    EXPECT_TRUE(session.cachPicArray()->empty());
    EXPECT_EQ(CloudModelControl::defaultCloudModelControl().getDropBox(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<PhotoViewController>(detailTop()), nullptr);
    // The new home screen leads to the sign-in, which lowers the flag the
    // sign-out raised.
    const auto signIn = std::dynamic_pointer_cast<UINavigationController>(split->presentedViewController());
    ASSERT_NE(signIn, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UserLoginViewController>(signIn->topViewController()), nullptr);
    EXPECT_FALSE(settingSpaceAnimateFlag);
}

// Remembered through a session, the password and the tokens are in no file
// of the data folder, the keychain's among them, after the sign-out.
TEST_F(SettingViewControllerTest, NoFileHoldsThePasswordOrATokenAfterTheSignOut) {
    testsupport::SecretWitness witness;
    signInAtTheService();
    // The secrets are gathered while the session is still signed in, since the sign-out may take
    // them away. Tokens that this session never received are left out.
    std::vector<std::string> secrets = {subscriber.password, cloud->account().token(),
                                        cloud->account().serviceToken()};
    for (const auto& token : {session.aasToken(), session.aasLogoutToken(), session.strTolvan4Token()}) {
        if (token) secrets.push_back(*token);
    }
    open();
    confirmSignOut();
    ASSERT_TRUE(wait([this] { return signedOut(); }));

    for (const auto& [place, text] : witness.places()) {
        for (const std::string& secret : secrets) {
            // An empty string is found at position 0 of any text, so it would fail the check
            // without being a secret.
            if (!secret.empty()) {
                EXPECT_EQ(text.find(secret), std::string::npos) << place << " holds " << secret;
            }
        }
    }
}

TEST_F(SettingViewControllerTest, ARefusedSignOutStaysSignedIn) {
    signInAtTheService();
    signInService->setRefuseSignOut(true);
    open();
    confirmSignOut();
    // The refusal arrives asynchronously, so the wait is for the alert itself. After it everything
    // has to be as before: the user, the remembered password and the presented sheet.
    ASSERT_TRUE(wait([this] { return alertMessages() == std::vector<std::string>{"注销失败！"}; }));
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->title(), "错误");
    EXPECT_EQ(session.userID(), subscriber.account);
    EXPECT_EQ(RememberedPassword::read(subscriber.account), subscriber.password);
    EXPECT_EQ(split->presentedViewController(), sheet);
    driver->advance(1);
    // The progress panel may leave by being hidden or by fading to zero, and either counts as gone
    // once a second has passed.
    EXPECT_TRUE(settings->progressHUD()->isHidden() || settings->progressHUD()->alpha() == 0);
}

TEST_F(SettingViewControllerTest, AnUnknownTokenIsRefused) {
    signInAtTheService();
    // The service is left willing, so this refusal comes from the token and must look the same to
    // the user as an outright no.
    session.setAasLogoutToken("not-the-token");
    open();
    confirmSignOut();
    ASSERT_TRUE(wait([this] { return alertMessages() == std::vector<std::string>{"注销失败！"}; }));
    EXPECT_EQ(session.userID(), subscriber.account);
}

TEST_F(SettingViewControllerTest, AnOfflineOrDegradedSignOutSendsNothing) {
    // One round is offline and the other is a guest session. The first round ends signed out, so
    // the account, the log-off flag and the password are set up again at the start of each.
    for (const auto& [online, guest] : {std::pair{"0", "1"}, std::pair{"1", "0"}}) {
        session.setUserID(subscriber.account);
        session.setIsLogoff(false);
        session.setOnline(online);
        session.setGuestUser(guest);
        ASSERT_TRUE(RememberedPassword::save(subscriber.account, subscriber.password));
        open();
        confirmSignOut();
        // Checked without a wait: with no server to ask, the session has ended by the time the
        // alert button has been pressed.
        EXPECT_TRUE(signedOut()) << online << guest;
        EXPECT_EQ(RememberedPassword::read(subscriber.account), std::nullopt);
        EXPECT_EQ(signOutRequests(), 0);
    }
}

TEST_F(SettingViewControllerTest, ClearingRemovesTheCachesAndNotWhatTheirLinksLeadTo) {
    namespace fs = std::filesystem;
    const fs::path caches = fs::path(Paths::homeDirectory()) / "Library/Caches";
    const fs::path outside = folder / "outside";
    fs::create_directories(caches / "thumbs");
    fs::create_directories(outside);
    std::ofstream(caches / "thumbs" / "a.png") << "a";
    std::ofstream(outside / "keep.txt") << "keep";
    // The link sits inside the caches and leads out of them. Clearing has to remove the link as an
    // entry, which leaves the folder empty, without following it to keep.txt.
    fs::create_directory_symlink(outside, caches / "link");
    open();
    settings->clear();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"清除缓存成功"});
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->tag(), SettingViewController::kClearAlertTag);
    EXPECT_TRUE(fs::is_empty(caches));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(session.cachPicArray()->empty());
}

TEST_F(SettingViewControllerTest, ClearingAnEmptyCachesFolderSucceeds) {
    // The folder exists but holds nothing, and having nothing to delete must still be reported as
    // success and empty the picture list.
    std::filesystem::create_directories(std::filesystem::path(Paths::homeDirectory()) / "Library/Caches");
    open();
    settings->clear();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"清除缓存成功"});
    EXPECT_TRUE(session.cachPicArray()->empty());
}

TEST_F(SettingViewControllerTest, ACachesFolderThatIsALinkIsLeftAlone) {
    namespace fs = std::filesystem;
    const fs::path library = fs::path(Paths::homeDirectory()) / "Library";
    const fs::path outside = folder / "elsewhere";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    fs::create_directories(library);
    // A link can be created only where no entry exists, so any real Caches folder has to go first.
    fs::remove_all(library / "Caches");
    fs::create_directory_symlink(outside, library / "Caches");
    open();
    settings->clear();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"清除缓存失败"});
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    // A failed clearing leaves the picture list alone too, so the entry from SetUp is still there
    // and memory and disk stay in step.
    EXPECT_FALSE(session.cachPicArray()->empty());
}

TEST_F(SettingViewControllerTest, ThePopUpPanelBouncesInAndFadesAway) {
    open();
    auto panelSuperview = std::make_shared<UIView>();
    auto panel = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
    panelSuperview->addSubview(panel);
    // The panel and the view around it are supplied by the test, so the animation can be followed
    // on plain views.
    settings->setAlertPanel(panel, panelSuperview);
    settings->showAlertView();
    ASSERT_NE(settings->tempFullscreenWindow(), nullptr);
    EXPECT_EQ(settings->tempFullscreenWindow()->windowLevel(), UIWindowLevelStatusBar);
    const auto orientation = SettingViewController::transformForOrientation();
    // The bounce has three stages of 0.2, 0.15 and 0.15 s, 0.5 s together, and 0.05 s is added to
    // be past the end. The panel must then carry the bare orientation transform, with no scaling
    // left over.
    driver->advance(0.2 + 0.15 + 0.15 + 0.05);
    EXPECT_EQ(panel->transform(), orientation);
    EXPECT_EQ(panelSuperview->alpha(), 1);
    settings->dismissAlertView();
    // Once the fade is over the temporary window has to be released and the panel's surroundings
    // detached, or they would stay above the application.
    driver->advance(0.2);
    EXPECT_EQ(settings->tempFullscreenWindow(), nullptr);
    EXPECT_EQ(panelSuperview->superview(), nullptr);
}

TEST_F(SettingViewControllerTest, PixelsOfTheHeaderAndTheSwitches) {
    defaults().setBool(true, BackupSettings::kAutomaticSynchronizationKey);
    open();
    const Image headerPicture = testsupport::ViewPicture::render(*header());
    // The header measures 540 by 120 points, so these sizes also show that the picture has one
    // pixel per point. The x positions below can therefore be read as points.
    EXPECT_EQ(headerPicture.pixelWidth(), 540);
    EXPECT_EQ(headerPicture.pixelHeight(), 120);
    const auto row = cell(1, 0);
    const Image rowPicture = testsupport::ViewPicture::render(*row);
    // The samples lie on either side of the switch's left edge at 410: 415 is 5 pixels inside, 400
    // is 10 pixels before it. Equal colours would mean that the switch was not drawn or had moved.
    const auto inSwitch = testsupport::TestPictures::pixelAt(rowPicture, 415, 25);
    const auto leftOfSwitch = testsupport::TestPictures::pixelAt(rowPicture, 400, 25);
    EXPECT_NE(inSwitch, leftOfSwitch) << "the switch begins at x 410";
}

}  // namespace
}  // namespace velora::app
