/*
 * Turns the two photo backup switches on and off and checks what is stored, which notifications go
 * out and which alert appears. A switch has a stored setting and an applied state; load() copies
 * the first into the second, and turning a switch on or off acts when the applied state really
 * changes. The tests read the settings directly, to tell a key stored as off from one that was
 * never written. Settings, notification centre and network source are shared by the whole process,
 * so the fixture replaces or clears them around each test.
 */
#include "Classes/shell/settings/PhotoBackupSwitches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using Which = PhotoBackupSwitches::Which;

// Fresh settings in a data folder of their own, and no network, so that no
// backup starts; the backup notifications heard.
class PhotoBackupSwitchesTest : public ::testing::Test {
protected:
    testsupport::TempDirectory data;
    testsupport::ScreenDriver driver;
    // Installed with no flags, that is, without a network, before the switches are made. Tests
    // that turn a switch on therefore start no transfer.
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install(0);
    PhotoBackupSwitches switches;
    std::vector<std::string> posted;

    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        // Follows the change of folder, so that settings held in memory from an earlier test do
        // not carry over into the new one.
        UserDefaults::resetStandardUserDefaults();
        for (const char* name : {Uploader::kAutomaticBackupTaskFinishedNotification,
                                 BackupSettings::kUploadBackupTaskCountNotification}) {
            // The observer is registered under the fixture's address and its callback captures the
            // fixture, so TearDown must remove it before the fixture is gone.
            NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this, name](const Notification&) {
                posted.push_back(name);
            });
        }
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        testsupport::dismissVisibleAlerts();
        // Stops whatever backup operation a test's switch may have set going, while the test's
        // network source and data folder are still in place.
        Common::sharedManager().stopBackupOperation();
        NetworkFlagsSource::install(nullptr);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }
};

TEST_F(PhotoBackupSwitchesTest, EachIsOtherThanTheOther) {
    EXPECT_EQ(PhotoBackupSwitches::otherThan(Which::AllPhotos), Which::NewPhotos);
    EXPECT_EQ(PhotoBackupSwitches::otherThan(Which::NewPhotos), Which::AllPhotos);
}

TEST_F(PhotoBackupSwitchesTest, LoadingTakesTheStoredSettingAsApplied) {
    // Written straight to the settings, past the switches, as if left by an earlier run; load()
    // then has to pick it up.
    defaults().setBool(true, BackupSettings::kNewImageBackupKey);
    EXPECT_FALSE(switches.load(Which::AllPhotos));
    EXPECT_TRUE(switches.load(Which::NewPhotos));
    EXPECT_FALSE(switches.isApplied(Which::AllPhotos));
    EXPECT_TRUE(switches.isApplied(Which::NewPhotos));
}

TEST_F(PhotoBackupSwitchesTest, AllPhotosStoresOnlyItsKeyAndWithoutANetworkSaysSo) {
    switches.turnOn(Which::AllPhotos);
    EXPECT_TRUE(switches.isApplied(Which::AllPhotos));
    EXPECT_TRUE(defaults().boolForKey(BackupSettings::kAutomaticSynchronizationKey));
    // A missing key is nil, while a key stored as false is not. Turning on one switch must leave
    // the other's key unwritten, which boolForKey() could not show, as it reads false both ways.
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kNewImageBackupKey).isNil());
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kCurrentTimeKey).isNil());
    EXPECT_TRUE(posted.empty());
    // The alert is looked for after the driver has settled.
    driver.settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "当前网络不可用！");
    // The switch is applied already, so this call returns without a second try at the backup; one
    // alert stays up where a repeat would make two.
    switches.turnOn(Which::AllPhotos);
    driver.settle();
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "applied already: nothing more";
}

TEST_F(PhotoBackupSwitchesTest, NewPhotosKeepTheTimeFromWhichPhotosAreNewUntilTurnedOff) {
    switches.turnOn(Which::NewPhotos);
    EXPECT_TRUE(defaults().boolForKey(BackupSettings::kNewImageBackupKey));
    EXPECT_EQ(defaults().integerForKey(BackupSettings::kCurrentTimeKey), BackupSettings::secondOfYearNow());
    switches.turnOff(Which::NewPhotos);
    EXPECT_FALSE(switches.isApplied(Which::NewPhotos));
    EXPECT_FALSE(defaults().boolForKey(BackupSettings::kNewImageBackupKey));
    // Turning off writes false and keeps the key, but the start time is removed altogether, since
    // it has meaning just while new photos are being backed up.
    EXPECT_FALSE(defaults().objectForKey(BackupSettings::kNewImageBackupKey).isNil()) << "stored off";
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kCurrentTimeKey).isNil());
    // The whole list is compared, so the order counts: the finished notification first, then the
    // task count, and nothing from the earlier turn-on.
    EXPECT_EQ(posted, (std::vector<std::string>{Uploader::kAutomaticBackupTaskFinishedNotification,
                                                BackupSettings::kUploadBackupTaskCountNotification}));
}

TEST_F(PhotoBackupSwitchesTest, TurningOffWhatWasNotAppliedChangesNothing) {
    // Neither switch was loaded or turned on, so there is no change to act on: no notification
    // goes out, and not even a false is written to the settings.
    switches.turnOff(Which::AllPhotos);
    switches.turnOff(Which::NewPhotos);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kAutomaticSynchronizationKey).isNil());
    EXPECT_TRUE(defaults().objectForKey(BackupSettings::kNewImageBackupKey).isNil());
}

}  // namespace
}  // namespace velora::app
