/*
 * Exercises the contacts screen and its merge, upload and download tiles against a test sync
 * service, from the press of a tile to the alert, the log entry and the stored date. A test fills
 * the device book and arranges session, network and service first, then opens the screen and waits
 * for its counts. Runs report from other threads, so the tests pump the main loop until a
 * condition holds. Many runs are held before the service's first reply, which gives a steady state
 * to inspect before they are released.
 */
#include "Classes/contacts/ContactsViewController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "Classes/contacts/CloudContactsViewController.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/contacts/ContactsScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using testserver::ContactSyncService;

// One row of a table of runs. The success test fills in the status and leaves the failure texts
// empty; the failure test does the opposite and does not read the date slot.
struct RunCase {
    int tile;
    const char* status;
    std::size_t dateSlot;
    const char* failedTitle;
    const char* failedMessage;
};

class ContactsViewControllerTest : public testsupport::ContactsScreenFixture {
protected:
    std::shared_ptr<ContactsViewController> screen;

    void TearDown() override {
        screen.reset();
        ContactsScreenFixture::TearDown();
    }

    // The screen with its counts in.
    void open() {
        screen = std::make_shared<ContactsViewController>();
        show(screen);
        // The count label is filled on failure too, so this wait shows that loading has ended, not
        // that it succeeded.
        ASSERT_TRUE(pump([&] { return !screen->cloudCount()->text().empty() && !overlayShown(); }));
    }
    ContactsViewProgressBar& tile(int tag) { return *screen->tile(tag); }
    void press(int tag) {
        driver.longPress(tile(tag), 0.1);
        driver.settle();
    }
    bool windowTakesTouches() { return UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled(); }
    // An overlay can stay attached after it has faded out, so its alpha is read as well, with
    // anything up to 0.01 counting as gone.
    bool overlayShown() { return screen->progressHUD()->superview() && screen->progressHUD()->alpha() > 0.01; }
    ArrayRef dates() {
        // The dates are stored per user, under the user id followed by "Contact". The result is
        // null until a run has stored one.
        return UserDefaults::standardUserDefaults().arrayForKey(session.userID().value_or("") + "Contact");
    }
    // Starts the tile's run, held before step 1's reply, and reports 40 % from another thread.
    void startHeldAt40(int tag) {
        // Replies have to be held before the press, or the run could get past its first step
        // before the test looks at it.
        service->holdReplies();
        press(tag);
        ASSERT_TRUE(screen->curSync());
        ASSERT_TRUE(pump([&] { return screen->curSync()->curStep() == SyncNetworkEngine::kSendData; }));
        // Joining makes sure the report has been made; the pump after it then gives the main
        // thread time to bring the value to the tile, where 0.4 becomes 40.
        std::thread([engine = screen->curSync()] { engine->setProgress(0.4f); }).join();
        ASSERT_TRUE(pump([&] { return tile(tag).currentValue() == 40; }));
    }
    ArrayRef log() { return Common::sharedManager().readContactLog(); }
    UIButton& logButton() {
        auto button = driver.find<UIButton>([](const UIButton& b) { return b.currentTitle() == "同步日志"; });
        // A reference cannot stand for a missing button, so the helper throws, which the test
        // framework reports as a failure.
        if (!button) throw std::logic_error("no log button");
        return *button;
    }
};

TEST_F(ContactsViewControllerTest, ShowsTheDeviceAndCloudCounts) {
    addFixtureBook();
    open();
    EXPECT_EQ(screen->myCount()->text(), "3");
    EXPECT_EQ(screen->cloudCount()->text(), std::to_string(ContactSyncService::webContacts().size()));
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(windowTakesTouches());
}

TEST_F(ContactsViewControllerTest, AHeldCountKeepsTheOverlayAndAFailedOneSaysSo) {
    // open() cannot be used here, because it waits for the very count that is being held back.
    service->replySwitches().holdCount();
    screen = std::make_shared<ContactsViewController>();
    show(screen);
    driver.advance(1);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(screen->cloudCount()->text(), "");
    service->replySwitches().releaseCount();
    ASSERT_TRUE(pump([&] { return !screen->cloudCount()->text().empty(); }));

    // The first body is a well-formed error reply and the second is not JSON at all; both have to
    // end in the same text and alert.
    for (const char* body : {R"({"error_code":"1001","error_message":"no"})", "<html>not json</html>"}) {
        SCOPED_TRACE(body);
        service->replySwitches().setCountBody(body);
        // The label is emptied so that the wait below ends on the new result and not on the text
        // of the round before.
        screen->cloudCount()->setText("");
        screen->getContactCount();
        ASSERT_TRUE(pump([&] { return !screen->cloudCount()->text().empty(); }));
        EXPECT_EQ(screen->cloudCount()->text(), ContactsViewController::kCountFailedText);
        EXPECT_EQ(alertTexts(), "提示|获取云端联系人失败!\n");
        EXPECT_TRUE(windowTakesTouches());
        testsupport::dismissVisibleAlerts();
    }
}

TEST_F(ContactsViewControllerTest, EachRunHeldAt40PercentThenReleasedIsLoggedAndDated) {
    // The third value is the run's place in the stored date array: merge 0, upload 1, download 2.
    const RunCase cases[] = {{ContactsViewController::kMergeTile, "合并成功", 0, "", ""},
                             {ContactsViewController::kUploadTile, "上传成功", 1, "", ""},
                             {ContactsViewController::kDownloadTile, "下载成功", 2, "", ""}};
    addFixtureBook();
    open();
    const std::regex date(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    std::size_t logged = 0;
    for (const RunCase& run : cases) {
        SCOPED_TRACE(run.status);
        startHeldAt40(run.tile);
        driver.advance(1.5);
        // currentValue was already 40 before this pause; the clock moves on 1.5 s so that the
        // shown value can reach it and be seen to stay there.
        EXPECT_EQ(tile(run.tile).presentValue(), 40);
        EXPECT_TRUE(overlayShown());
        EXPECT_FALSE(windowTakesTouches());
        EXPECT_FALSE(tile(run.tile).isUserInteractionEnabled());

        service->releaseReplies();
        ASSERT_TRUE(pump([&] { return tile(run.tile).isFinsh() && windowTakesTouches(); }));
        ASSERT_TRUE(pump([&] { return !overlayShown(); }));
        // A finished tile stays closed to touches although the window accepts them again, unlike
        // the tile of a failed run.
        EXPECT_FALSE(tile(run.tile).isUserInteractionEnabled());
        EXPECT_EQ(tile(run.tile).currentValue(), 100);
        // The three runs share one log, so its expected size grows by one with each pass, and the
        // newest entry is read at index 0.
        ASSERT_EQ(log()->size(), ++logged);
        const DictRef entryRef = log()->get(0).dict();
        // entryRef keeps the dictionary alive for as long as this reference is used.
        const Dict& entry = *entryRef;
        EXPECT_EQ(entry.get("STATUS").string(), run.status);
        EXPECT_TRUE(std::regex_match(entry.get("OPERATE").string(), std::regex("已修改\\d+")));
        EXPECT_TRUE(std::regex_match(entry.get("DISCHARGE").string(), std::regex("\\d+\\.\\d\\dKB")));
        // The pattern above would accept a traffic of zero, so that value is ruled out separately.
        EXPECT_NE(entry.get("DISCHARGE").string(), "0.00KB");
        ASSERT_TRUE(dates());
        const std::string stored = dates()->get(run.dateSlot).string();
        EXPECT_TRUE(std::regex_match(stored, date)) << stored;
        EXPECT_EQ(tile(run.tile).time1(), stored);
        EXPECT_EQ(screen->detail()->contactsLogArray()->size(), logged);
    }
    // The newest entry comes first, so after three runs the merge is at index 2 and the upload at
    // index 1. The merge brought three cloud contacts to the three on the device, which is why the
    // upload then counts six.
    EXPECT_EQ(log()->get(2).dict()->get("OPERATE").string(), "已修改3");  // the merge's three cloud contacts
    EXPECT_EQ(log()->get(1).dict()->get("OPERATE").string(), "已修改6");  // the upload of the merged book
}

TEST_F(ContactsViewControllerTest, AMergeCountsAddDeleteAndReplaceOfItsInfo) {
    // The counts of add, delete and replace are summed and result is left out, so 1 + 2 + 3 gives
    // 6. A value that is not a number counts as 0, a space before the number is accepted, and in
    // "add:2:9" the part after the second colon is ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"result:1\nadd:1\ndelete:2\nreplace:3", "已修改6"},
        {"result:1", "已修改0"},
        {"add:x\ndelete: 4", "已修改4"},
        {"add:2:9", "已修改2"},
    };
    open();
    // Without a network the press is refused and starts no run, so the merge tile has been pressed
    // but the results logged come from the calls below.
    network->setFlags(0);
    press(ContactsViewController::kMergeTile);
    testsupport::dismissVisibleAlerts();
    for (const auto& [info, operate] : cases) {
        screen->synContactSucess(info);
        EXPECT_EQ(log()->get(0).dict()->get("OPERATE").string(), operate) << info;
    }
}

TEST_F(ContactsViewControllerTest, AFailedRunShowsOneAlertOfItsKind) {
    const RunCase cases[] = {{ContactsViewController::kMergeTile, "", 0, "提示:同步失败", "同步失败"},
                             {ContactsViewController::kUploadTile, "", 1, "提示:备份失败", "备份失败"},
                             {ContactsViewController::kDownloadTile, "", 2, "提示:恢复失败", "恢复失败"}};
    addFixtureBook();
    open();
    for (const RunCase& run : cases) {
        // With a message from the service, the alert's title names the failed run and its text is
        // that message. With an empty one, the title is the plain 提示 and the run's own failure
        // text is shown.
        for (const std::string message : {"服务器忙", ""}) {
            SCOPED_TRACE(run.failedTitle + message);
            service->setReplyFault(ContactSyncService::ReplyFault::ErrorCode, 7, message);
            press(run.tile);
            ASSERT_TRUE(pump([&] { return !UIAlertView::visibleAlerts().empty(); }));
            // The extra second gives a second alert time to appear, which the comparison of the
            // full text would then catch.
            driver.advance(1);
            EXPECT_EQ(alertTexts(), message.empty() ? std::string("提示|") + run.failedMessage + "\n"
                                                    : std::string(run.failedTitle) + "|" + message + "\n");
            EXPECT_TRUE(windowTakesTouches());
            EXPECT_FALSE(overlayShown());
            // The tile has to be back at 0 and touchable, since the next pass presses the same
            // tile again.
            EXPECT_TRUE(tile(run.tile).isUserInteractionEnabled());
            EXPECT_FALSE(tile(run.tile).isNetError());
            EXPECT_EQ(tile(run.tile).currentValue(), 0);
            testsupport::dismissVisibleAlerts();
        }
    }
    // Six failed runs leave neither a log entry nor a date.
    EXPECT_EQ(log()->size(), 0u);
    EXPECT_FALSE(dates());
}

TEST_F(ContactsViewControllerTest, RefusedRunsStartNothingAndLeaveTheirTileTouchable) {
    struct Refusal {
        const char* name;
        std::function<void()> arrange;
        int tile;
        const char* alert;
    };
    // The first case needs no arranging because this test leaves the device book empty. The alert
    // for a missing network has an empty title, so its text starts with the bar.
    const Refusal refusals[] = {
        {"empty book", [] {}, ContactsViewController::kUploadTile, "提示|系统通讯录为空,为了保护数据,中止上传!\n"},
        {"guest", [&] { session.setGuestUser("0"); }, ContactsViewController::kMergeTile, "提示|非正常登录，不能操作该功能\n"},
        {"no network", [&] { network->setFlags(0); }, ContactsViewController::kDownloadTile, "|当前网络不可用！\n"},
        {"Wi-Fi only",
         [&] {
             // Reachable together with the WWAN flag means a cellular connection, which the stored
             // Wi-Fi preference then rules out.
             network->setFlags(platform::net::kReachabilityFlagReachable | platform::net::kReachabilityFlagIsWWAN);
             UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
         },
         ContactsViewController::kMergeTile,
         "提示|您勾选仅在Wifi条件下备份，现未处于Wifi环境，请到设置界面关闭该功能！\n"},
    };
    open();
    // Opening the screen sends requests of its own, so the number is taken afterwards and has to
    // be unchanged once all refusals are through.
    const std::size_t requests = server.recorder().requests().size();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        refusal.arrange();
        press(refusal.tile);
        driver.advance(0.5);
        EXPECT_EQ(alertTexts(), refusal.alert);
        EXPECT_FALSE(screen->curSync());
        EXPECT_TRUE(tile(refusal.tile).isUserInteractionEnabled());
        EXPECT_TRUE(windowTakesTouches());
        testsupport::dismissVisibleAlerts();
        // Session and network go back to a state that permits runs, so that each refusal has one
        // cause.
        session.setGuestUser("1");
        network->setFlags(platform::net::kReachabilityFlagReachable);
    }
    EXPECT_EQ(server.recorder().requests().size(), requests);
}

TEST_F(ContactsViewControllerTest, TheLogPanelTogglesEditsAndStartsAfreshOnceEmptied) {
    auto seeded = Array::make();
    // DISCHARGE is a number here where a run writes text. The other seeded values contain no 7, so
    // a 7 in the table could come from this field alone.
    for (const char* status : {"合并成功", "上传成功"})
        seeded->push(Value(Dict::make({{"TIME", "2026年01月02日 03:04:05"}, {"STATUS", status}, {"DISCHARGE", 7},
                                      {"OPERATE", "已修改1"}})));
    Common::sharedManager().saveContactLog(seeded);
    addFixtureBook();
    open();
    auto& panel = *screen->detail();
    EXPECT_TRUE(panel.isHidden());
    driver.tap(logButton());
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.table()->numberOfRowsInSection(0), 2);
    const std::string table = driver.tableText(*panel.table());
    EXPECT_NE(table.find("上传成功"), std::string::npos) << table;
    EXPECT_EQ(table.find("7"), std::string::npos) << table;  // a traffic that is not text shows empty

    driver.tap(*panel.popBtn());
    EXPECT_EQ(panel.popBtn()->titleForState(UIControlStateNormal), std::optional<std::string>("完成"));
    // The first row is deleted twice, each time with a tap on the editing control and one on the
    // confirmation. The stored log is read after each, so the deletion has to reach the file and
    // not just the table.
    for (int left = 2; left > 0; --left) {
        auto cell = panel.table()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell && cell->editingControl());
        driver.tap(*cell->editingControl());
        driver.tap(*cell->deleteConfirmationButton());
        driver.advance(0.5);
        EXPECT_EQ(log()->size(), static_cast<std::size_t>(left - 1));
    }
    driver.tap(*panel.popBtn());
    EXPECT_EQ(panel.popBtn()->titleForState(UIControlStateNormal), std::optional<std::string>("操作"));

    // A run after the log was emptied has to start a new one with a single entry, and the open
    // panel has to show it without being reopened.
    startHeldAt40(ContactsViewController::kUploadTile);
    service->releaseReplies();
    ASSERT_TRUE(pump([&] { return tile(ContactsViewController::kUploadTile).isFinsh(); }));
    driver.settle();
    ASSERT_TRUE(pump([&] { return !overlayShown(); }));
    ASSERT_EQ(log()->size(), 1u);
    EXPECT_EQ(panel.table()->numberOfRowsInSection(0), 1);
    driver.tap(logButton());
    EXPECT_TRUE(panel.isHidden());
}

TEST_F(ContactsViewControllerTest, ACorruptLogReadsEmptyAndTheNextRunWritesANewOne) {
    const std::string file = Paths::documentsDirectory() + "/" + session.userID().value_or("") + ".out";
    // The plist breaks off inside a key. The file has to be written before open(), and the
    // temporary stream closes it at the end of this statement.
    std::ofstream(file) << "<plist><array><dict><key>TIME";
    addFixtureBook();
    open();
    // A log that cannot be parsed counts as empty and does not stop the screen from opening.
    EXPECT_EQ(screen->detail()->contactsLogArray()->size(), 0u);
    startHeldAt40(ContactsViewController::kUploadTile);
    service->releaseReplies();
    ASSERT_TRUE(pump([&] { return tile(ContactsViewController::kUploadTile).isFinsh(); }));
    EXPECT_EQ(log()->size(), 1u);
}

TEST_F(ContactsViewControllerTest, OneToolbarAfterGoingToTheCloudBookAndBack) {
    open();
    auto toolbars = [&] {
        // The toolbars hang in the navigation controller's view and not in the screens' own views,
        // so one left behind by a screen would show up here as a second visible one.
        int count = 0;
        for (const auto& view : navigation->view()->subviews())
            count += std::dynamic_pointer_cast<UIToolbar>(view) && !view->isHidden();
        return count;
    };
    EXPECT_EQ(toolbars(), 1);
    // The second round shows that coming back once has left nothing behind that adds up on the
    // next visit.
    for (int round = 0; round < 2; ++round) {
        driver.tap(*screen->contactBtn());
        driver.advance(1);
        auto cloud = std::dynamic_pointer_cast<CloudContactsViewController>(navigation->topViewController());
        ASSERT_TRUE(cloud);
        ASSERT_TRUE(pump([&] { return cloud->popBtn()->isEnabled(); }));
        EXPECT_EQ(toolbars(), 1);
        EXPECT_EQ(cloud->navToolbar()->superview().get(), navigation->view().get());
        driver.tap(*cloud->popBtn());
        driver.advance(1);
        ASSERT_TRUE(pump([&] { return !screen->cloudCount()->text().empty() && !overlayShown(); }));
        EXPECT_EQ(toolbars(), 1);
        EXPECT_EQ(screen->navToolbar()->superview().get(), navigation->view().get());
    }
}

TEST_F(ContactsViewControllerTest, LeavingDuringARunLetsTheRunFinishTheBook) {
    addFixtureBook();
    open();
    startHeldAt40(ContactsViewController::kDownloadTile);
    // The test holds the engine itself, so it can follow the run after the screen is gone.
    auto engine = screen->curSync();
    auto writer = std::dynamic_pointer_cast<BookWritingEngine>(engine);
    driver.keyWindow()->setRootViewController(nullptr);
    navigation.reset();
    // The window, the navigation controller and the fixture have each let go of the screen by the
    // end of these steps. If the weak pointer has expired, the running engine was not keeping the
    // screen alive either.
    std::weak_ptr<ContactsViewController> gone = screen;
    screen.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(engine->delegate());
    // Only to learn when the run ends.
    engine->setDelegate(recorder);
    service->releaseReplies();
    // The end of the run and the end of the writing are waited for separately, because the device
    // book is compared next. If the engine is not a BookWritingEngine, writer is null and the wait
    // fails.
    ASSERT_TRUE(pump([&] { return recorder->ended() && writer && !writer->isWriting(); }));
    EXPECT_TRUE(recorder->failures().empty());
    driver.advance(1);
    // A download makes the device book equal to the cloud book, and with the screen gone there is
    // no alert about it.
    EXPECT_EQ(deviceBook(), cloudBook());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace velora::app
