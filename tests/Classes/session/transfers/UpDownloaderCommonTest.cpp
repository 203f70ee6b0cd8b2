/*
 * Checks the size text, the rule that holds uploads back to Wi-Fi, the network check and the
 * refusal to delete files that have a download task. The fixture swaps in a network source whose
 * flags a test can set, moves the data directory to a temporary folder and counts the notification
 * that asks for the settings. A test sets flags and defaults, calls the static function, then
 * reads the visible alerts. These are shared by the whole process, so TearDown puts them back, and
 * a test that provokes several alerts clears one before it provokes the next.
 */
#include "Classes/session/transfers/UpDownloaderCommon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kWifi = kReachabilityFlagReachable;
constexpr std::uint32_t kCellular = kReachabilityFlagReachable | kReachabilityFlagIsWWAN;

TEST(UpDownloaderCommonSizeTest, SizesReadWithTheirUnits) {
    // The cases sit on both sides of a unit change: 1023 still reads in bytes, 1024 is already
    // 1.0KB, and 1536 / 1024 gives 1.5KB. A negative size stays in bytes and keeps its sign.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "0.0B"},
        {1023, "1023.0B"},
        {1024, "1.0KB"},
        {1536, "1.5KB"},
        {1048576, "1.0MB"},
        {5368709120, "5120.0MB"},
        {1099511627776, "1.0GB"},
        {-5, "-5.0B"},
        {std::numeric_limits<std::int64_t>::max(), "8388608.0GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(UpDownloaderCommon::sizePresent(bytes), text) << bytes;
}

class UpDownloaderCommonTest : public ::testing::Test {
protected:
    TempDirectory data;
    // Installed by the member initializer, before SetUp runs, so a test that sets no flags starts
    // on Wi-Fi.
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install(kWifi);
    int settingsRequests = 0;

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        UserDefaults::resetStandardUserDefaults();
        // The callback captures the fixture, so the observer has to be removed in TearDown before
        // the fixture is destroyed.
        NotificationCenter::defaultCenter().addObserver(this, UpDownloaderCommon::kDidNotHaveWifiNotification,
                                                        nullptr, [this](const Notification&) { ++settingsRequests; });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        velora::testsupport::dismissVisibleAlerts();
        NetworkFlagsSource::install(nullptr);
        // Same order as in SetUp: the directory changes first, then the shared defaults are reset,
        // so no setting of one test reaches the next.
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    // Gives null both for no alert and for several, so a non-null result proves that exactly one
    // is showing.
    static std::shared_ptr<UIAlertView> onlyAlert() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.size() == 1 ? alerts.front() : nullptr;
    }
};

TEST_F(UpDownloaderCommonTest, WifiOnlyRuleByStatusAndSetting) {
    struct Case {
        std::uint32_t flags;
        std::optional<bool> wifiBackup;
        bool allowed;
    };
    // A refusal takes both conditions together: a cellular link and the setting stored as true.
    // With no network at all the upload is still allowed here, and a setting that was never stored
    // counts as off.
    const Case cases[] = {
        {kWifi, true, true},       {kCellular, std::nullopt, true}, {kCellular, false, true},
        {kNone, true, true},       {kCellular, true, false},
    };
    for (const Case& c : cases) {
        network->setFlags(c.flags);
        // A case without a setting writes an empty Value. The first case stored true, so the
        // second, on cellular, is allowed only if that write really clears the key.
        UserDefaults::standardUserDefaults().setObject(c.wifiBackup ? Value(*c.wifiBackup) : Value(),
                                                       UpDownloaderCommon::kWifiBackupKey);
        EXPECT_EQ(UpDownloaderCommon::allowUploadBackup(), c.allowed) << c.flags;
        // On the main thread the alert is already visible when the call returns, so no run loop
        // turn is needed before counting.
        EXPECT_EQ(UIAlertView::visibleAlerts().size(), c.allowed ? 0u : 1u) << c.flags;
        // The count above is absolute, so an alert left over from one case would fail the next.
        velora::testsupport::dismissVisibleAlerts();
    }
}

TEST_F(UpDownloaderCommonTest, GoingToTheSettingsPostsDidNotHaveWifi) {
    network->setFlags(kCellular);
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    // The button that declines comes first and the one that leads to the settings second. The
    // final count of 1 therefore shows that declining posts nothing; it would be 2 if both buttons
    // posted.
    for (const std::string button : {"不传了", "立马设置"}) {
        ASSERT_FALSE(UpDownloaderCommon::allowUploadBackup());
        const auto alert = onlyAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->tag(), UpDownloaderCommon::kWifiOnlyAlertTag);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "您勾选仅在Wifi条件下备份，现未处于Wifi环境，请到设置界面关闭该功能！");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "立马设置");
        alert->tapButtonWithTitle(button);
        // Waits for the tapped alert to go, since a leftover one would make onlyAlert() return
        // null in the second round.
        RunLoop::main().runUntil([] { return UIAlertView::visibleAlerts().empty(); }, std::chrono::seconds(5));
    }
    EXPECT_EQ(settingsRequests, 1);
}

TEST_F(UpDownloaderCommonTest, AWorkerThreadGetsItsNoAtOnceAndTheAlertComesOnTheMainThread) {
    network->setFlags(kCellular);
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    // Starts as true so that the false checked below can only come from the worker's call.
    bool allowed = true;
    std::thread worker([&] { allowed = UpDownloaderCommon::allowUploadBackup(); });
    worker.join();  // returns without the main loop ever running
    EXPECT_FALSE(allowed);
    // The worker has finished but its alert is still waiting for the main loop. The runUntil below
    // gives the loop the turns it needs to show it.
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    ASSERT_TRUE(RunLoop::main().runUntil([] { return !UIAlertView::visibleAlerts().empty(); },
                                         std::chrono::seconds(5)));
    EXPECT_EQ(onlyAlert()->tag(), UpDownloaderCommon::kWifiOnlyAlertTag);
}

TEST_F(UpDownloaderCommonTest, NoNetworkAlertOnlyWhenAsked) {
    network->setFlags(kNone);
    // These two calls answer without an alert; isHaveNetWork() gives the same answer and raises
    // one.
    EXPECT_FALSE(UpDownloaderCommon::networkAvailable());
    EXPECT_FALSE(UpDownloaderCommon::hasNetWork());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_FALSE(UpDownloaderCommon::isHaveNetWork());
    ASSERT_TRUE(onlyAlert());
    EXPECT_EQ(onlyAlert()->message(), "当前网络不可用！");
    // Cleared so that the last check proves the calls on cellular raised no alert of their own.
    velora::testsupport::dismissVisibleAlerts();
    network->setFlags(kCellular);
    EXPECT_TRUE(UpDownloaderCommon::isHaveNetWork());
    EXPECT_TRUE(UpDownloaderCommon::hasNetWork());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

// The check runs at every turn of the screens: its trace waits for a log level.
TEST_F(UpDownloaderCommonTest, TheNetworkCheckLeavesTheConsoleQuiet) {
    // The level is global, so it is kept here and restored by hand at the end. The check in
    // between is an EXPECT, which lets the test run on to that line even when it fails.
    const ConsoleLog::Level before = ConsoleLog::level();
    ConsoleLog::setLevel(ConsoleLog::Level::Failures);
    ::testing::internal::CaptureStderr();
    UpDownloaderCommon::hasNetWork();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ConsoleLog::setLevel(before);
}

}  // namespace

namespace {

// Puts a task into the shared downloader by writing a queue archive and reloading from it, then
// asks about lists of content IDs. The task is paused at that point, which shows that a transfer
// need not be running to block a deletion.
TEST_F(UpDownloaderCommonTest, FilesWithADownloadTaskInAnyStateAreNotDeleted) {
    AppContextManagement::shareAppContextManagement().setUserID("13800138000");
    // The ID "queued" appears only in the URL, so the lookup by content ID further down relies on
    // it being taken from there, ending before the ampersand.
    const std::vector<std::shared_ptr<DownloadTask>> tasks = {
        std::make_shared<DownloadTask>("http://x/?contentID=queued&amp;", Paths::documentsDirectory() + "/q.bin", 10,
                                       nullptr, 3, "13800138000", std::nullopt)};
    TransferQueueArchive archive(Downloader::kArchiveSuffix, [&] {
        return Dict::make({{Downloader::kDownloadTaskInfosKey, TransferRecordFields::listOf(tasks)}});
    });
    ASSERT_TRUE(archive.write());
    // The reload has to follow the write, because it is what brings the archived task into the
    // singleton.
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    downloader.reloadDownloadData();
    ASSERT_TRUE(downloader.taskFromContentID("queued")->isPaused()) << "read back paused";

    // An empty list and a list of unknown IDs may both be deleted, and neither raises an alert.
    EXPECT_TRUE(UpDownloaderCommon::checkDeleteFile({}));
    EXPECT_TRUE(UpDownloaderCommon::checkDeleteFile({"other", "another"}));
    EXPECT_EQ(onlyAlert(), nullptr);
    // One match is enough to refuse the whole list, even when it is not the first ID.
    EXPECT_FALSE(UpDownloaderCommon::checkDeleteFile({"other", "queued"}));
    RunLoop::main().runUntil([] { return !UIAlertView::visibleAlerts().empty(); }, std::chrono::seconds(5));
    const auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您删除的文件中存在正在下载的文件，请取消下载任务或下载完成后继续删除!");
    // The downloader outlives this test, so it is loaded again once the user is cleared instead of
    // being left with the queued task.
    AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
    downloader.reloadDownloadData();
}

}  // namespace
