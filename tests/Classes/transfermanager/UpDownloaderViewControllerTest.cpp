/*
 * Drives the transfer screen over live upload and download queues and a test cloud, and checks its
 * rows, right button, tabs, alerts, badge pictures and speed text. The fixture helpers queue
 * transfers and hold the first one part-way, so its state stands still. A case then sets flags on
 * the tasks by hand, calls open() to lay the screen out from them, and taps through the screen
 * driver. The tasks are the shared state: the queue, the screen and the case work on the same
 * objects, so results are read back from them. Table section 0 holds tasks in progress, section 1
 * finished records.
 */
#include "Classes/transfermanager/UpDownloaderViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloadFinishedTableCell.h"
#include "Classes/transfermanager/UpDownloaderTableCell.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;
using testsupport::patterned;
using testserver::TransferFaults;
using UIDriver = testsupport::ScreenDriver;

// What a cell shows, as the state tables list it; "-" for a hidden part.
struct Shown {
    std::string name;
    std::string picture;
    std::string waiting;
    // Whole percent as text, rounded to the nearest: a progress of 0.4 reads "40".
    std::string bar;
    std::string speed;
    std::string size;
    bool paused;
    // Compares the fields in full, so one wrong label fails the whole row.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// It makes a failed row print as readable text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.name << " | " << s.picture << " | " << s.waiting << " | " << s.bar << " | " << s.speed << " | "
               << s.size << " | " << (s.paused ? "paused" : "-");
}

// A hidden label may still hold old text, so its visibility decides and the text is not looked at.
std::string shownText(const UILabel& label) { return label.isHidden() ? "-" : label.text(); }

// Set the queues and the task flags up before open(), because the screen lays its rows out from
// the states it finds then. The screen members are null until open() has run, so the accessors
// that dereference them must not be called earlier.
class UpDownloaderViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<UpDownloaderViewController> screen;
    std::shared_ptr<UINavigationController> navigation;
    std::vector<const void*> selectedRecords;

    // The base fixture comes first, as the queues and the window belong to it. Both selection
    // notifications feed one list, so a case can check the order of taps across uploads and
    // downloads.
    void SetUp() override {
        TransferScreenFixture::SetUp();
        for (const char* name : {UpDownloaderViewController::kUpDownloaderDidSelectNotification,
                                 UpDownloaderViewController::kUpDownloaderDidSelectDownNotification}) {
            NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification& note) {
                // The sender is kept as a bare address and is only compared, never dereferenced,
                // so it does not keep the record alive.
                selectedRecords.push_back(note.sender);
            });
        }
    }
    // Undoes the setup in reverse: no notification may reach this object any more, and the window
    // lets go of the screen before the last references here are dropped. The base fixture goes
    // last, so the screen is released while the queues it shows still exist. Removing the observer
    // by its address also drops ones a single case has added.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        TransferScreenFixture::TearDown();
    }

    UIDriver& driver() { return screenDriver; }
    // Returns whether the condition came true, so callers must check the result: a false means the
    // awaited state was not reached.
    bool pump(const std::function<bool()>& done) { return ClockedPump::until(screenDriver, done); }
    // Builds a new screen at each call and puts it in place of an earlier one, so a case can call
    // it again after changing the queues. The final settle lets the layout finish before anything
    // is tapped or read.
    void open() {
        screen = UpDownloaderViewController::create();
        navigation = std::make_shared<UINavigationController>(screen);
        driver().keyWindow()->setRootViewController(navigation);
        driver().settle();
    }
    UITableView& table() { return *screen->tableView(); }
    UIButton& rightButton() { return *screen->navigationRightBtn(); }

    // Downloads of `count` files, the first held sending at 40 %, the
    // others waiting behind it.
    Downloader::Tasks queueDownloads(int count, std::int32_t type = TransferTypeDocument) {
        // The loopback sends pieces of 16 KiB: the hold falls on a piece's end.
        const std::int64_t size = 163'840;
        // Set before anything is queued, so the first download cannot run past the mark. 65,536 of
        // 163,840 bytes is 0.4, the progress awaited below, and shows as 64.0KB of 160.0KB.
        cloud->holdDownloadsAfter(65'536);
        for (int i = 0; i < count; ++i) {
            const std::string name = "down" + std::to_string(i) + ".bin";
            const std::string id =
                cloud->store().addContent(cloud->store().topCatalogID(), name, patterned(size)).value.contentID;
            EXPECT_TRUE(downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
                Paths::documentsDirectory() + "/" + name, session.userID().value_or(""), id, size, UIImageRef(), type)));
        }
        // Started after the whole list is in, so that the task at index 0 is the one that runs and
        // the others line up behind it.
        downloader.download();
        const bool held = pump([&] {
            const auto& tasks = downloader.downloadTaskInfos();
            return static_cast<int>(tasks.size()) == count && tasks[0]->isRunning() && tasks[0]->progressed() >= 0.4f;
        });
        // The cases read the tasks by place: without them the case ends here.
        if (!held) throw std::runtime_error("the downloads were not queued with the first one held");
        // Returned by value, so a case keeps its list and its indexes when the queue later moves
        // or drops tasks.
        return downloader.downloadTaskInfos();
    }

    // Uploads of `count` files, the first held on its first chunk.
    Uploader::Tasks queueUploads(int count, std::int32_t type = TransferTypeDocument) {
        // The wait for a running first task needs a network. Cases that queue without one call
        // addUploads() directly and wait for the task count instead.
        addUploads(count, type);
        const bool held = pump([&] {
            const auto& tasks = uploader.uploadTasks();
            return static_cast<int>(tasks.size()) == count && tasks[0]->isRunning();
        });
        // An ASSERT would not do here: it can only be used in functions returning void, and it
        // would leave just the helper, not the case.
        if (!held) throw std::runtime_error("the uploads were not queued with the first one held");
        return uploader.uploadTasks();
    }
    void addUploads(int count, std::int32_t type = TransferTypeDocument) {
        // Armed before upload() is called, so the first chunk cannot slip through ahead of the
        // hold.
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 10'000, count);
        for (int i = 0; i < count; ++i) {
            const std::string name = "up" + std::to_string(i) + ".bin";
            // Sizes differ by one byte per file, too little to change the text: 50,000 and 50,007
            // bytes both read 48.8KB.
            const std::int64_t size = 50'000 + i;
            const Bytes bytes = patterned(static_cast<std::size_t>(size));
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete on disk before the queue is told of it.
            std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
            auto info = std::make_shared<UploadInfo>(session.userID().value_or(""), std::nullopt, "", nullptr, type);
            info->addUploadConent(std::make_shared<UploadContentInfo>(folder / name, name, ""));
            uploader.addUploadInfo(info);
        }
        uploader.upload();
    }

    // The table keeps cells for the rows on screen, so the row is scrolled into view before its
    // cell is asked for. Index paths in these cases are written row first, then section: {0, 1} is
    // the first finished record.
    std::shared_ptr<UITableViewCell> cellAt(int row, int section = 0) {
        driver().scrollTableToRow(table(), {row, section});
        return table().cellForRowAtIndexPath({row, section});
    }
    // Reads either kind of cell. A cell of neither type adds no name, so the list comes out
    // shorter than the row count and the comparison fails.
    std::vector<std::string> rowNames(int section = 0) {
        std::vector<std::string> names;
        for (int row = 0; row < table().numberOfRowsInSection(section); ++row) {
            const auto cell = cellAt(row, section);
            if (auto inProgress = std::dynamic_pointer_cast<UpDownloaderTableCell>(cell)) {
                names.push_back(inProgress->nameLabel()->text());
            } else if (auto finished = std::dynamic_pointer_cast<UpDownloadFinishedTableCell>(cell)) {
                names.push_back(finished->nameLabel()->text());
            }
        }
        return names;
    }
    // Meant for rows of section 0, whose cells are of the in-progress type. A cell of the finished
    // type would cast to null here, and the result is used unchecked.
    Shown shown(int row) {
        const auto cell = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(row));
        const auto& picture = cell->indicateImageView()->image();
        const auto& bar = *cell->progressView();
        return {cell->nameLabel()->text(),
                picture ? picture->name() : "",
                shownText(*cell->waitingLabel()),
                bar.isHidden() ? "-" : std::to_string(static_cast<int>(bar.progress() * 100 + 0.5f)),
                shownText(*cell->receivedSizeLabel()),
                shownText(*cell->totalSizeLabel()),
                !cell->pausedLabel()->isHidden()};
    }
};

TEST_F(UpDownloaderViewControllerTest, RowsComeInGroupOrderAndEachCellFollowsItsStateTable) {
    const auto downloads = queueDownloads(5);
    // For a download, started and paused together mean interrupted by the user. The task at index
    // 1 keeps its flags as queued and stands for the waiting state.
    downloads[2]->setStarted(true);
    downloads[2]->setPaused(true);
    for (const auto& failed : {downloads[3], downloads[4]}) {
        failed->setStarted(true);
        failed->setFailed(true);
    }
    // The reason only changes the wording: this row reads "磁盘已满", while the failed download before
    // it, without a reason, reads "下载失败".
    downloads[4]->setFailure(DownloadTask::Failure::OutOfSpace);
    const auto uploads = queueUploads(8);
    // Paused without being started is how an upload waits in line. The next one, neither started
    // nor paused, is drawn like a running one at 0 percent.
    uploads[1]->setPaused(true);
    uploads[2]->setPaused(false);
    uploads[3]->setStarted(true);
    uploads[3]->setPaused(true);
    // Two offline tasks are set up, this one never started and the one at index 6 started and
    // paused. Their cells look alike but their places differ: the started one is listed first, in
    // row 7, this one in row 8.
    uploads[4]->setOfflineTask(true);
    uploads[5]->setStarted(true);
    uploads[5]->setFailed(true);
    uploads[6]->setStarted(true);
    uploads[6]->setPaused(true);
    uploads[6]->setOfflineTask(true);
    uploads[7]->setStarted(true);
    uploads[7]->setFailed(true);
    uploads[7]->setFailure(UploadTask::Failure::FileGone);
    open();

    // What the held upload has sent is up to the sockets.
    const auto sent = [](const UploadTask& task) {
        // Computed from the live task instead of written out, with the sent part cut to whole
        // bytes before it is formatted.
        return UpDownloaderCommon::sizePresent(static_cast<std::int64_t>(static_cast<float>(task.fileSize()) * task.progressed())) +
               "/" + UpDownloaderCommon::sizePresent(task.fileSize());
    };
    const auto bar = [](float progress) { return std::to_string(static_cast<int>(progress * 100 + 0.5f)); };
    // Groups follow one another as running (rows 0 and 1), waiting (2 to 4), paused and offline (5
    // to 8) and failed (9 to 12), with downloads ahead of uploads inside a group. The two paused
    // kinds differ on purpose in this table: a paused download shows its size without a speed, a
    // paused upload its speed without a size.
    const std::vector<Shown> expected = {
        {downloads[0]->saveFileName(), "UPDOWNLOADER_DOWNLOAD_STARTING_INDICATE.png", "-", "40", "0.0KB/S", "64.0KB/160.0KB", false},
        {uploads[0]->contentName(), "UPDOWNLOADER_UPLOAD_STARTING_INDICATE.png", "-", bar(uploads[0]->showProgressed()), "0.0KB/S",
         sent(*uploads[0]), false},
        {downloads[1]->saveFileName(), "UPDOWNLOADER_DOWNLOAD_WAITING_INDICATE.png", "等待下载中...", "-", "-", "-", false},
        {uploads[1]->contentName(), "UPDOWNLOADER_UPLOAD_WAITING_INDICATE.png", "等待上传中...", "-", "-", "-", false},
        {uploads[2]->contentName(), "UPDOWNLOADER_UPLOAD_STARTING_INDICATE.png", "-", "0", "0.0KB/S", "0.0B/48.8KB", false},
        {downloads[2]->saveFileName(), "UPDOWNLOADER_DOWNLOAD_PAUSED_INDICATE.png", "-", "0", "-", "0.0B/160.0KB", true},
        {uploads[3]->contentName(), "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png", "-", "0", "0.0KB/S", "-", true},
        {uploads[6]->contentName(), "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png", "离线上传任务", "-", "-", "-", true},
        {uploads[4]->contentName(), "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png", "离线上传任务", "-", "-", "-", true},
        {downloads[3]->saveFileName(), "UPDOWNLOADER_DOWNLOAD_FAILED_INDICATE.png", "下载失败", "-", "-", "-", false},
        {downloads[4]->saveFileName(), "UPDOWNLOADER_DOWNLOAD_FAILED_INDICATE.png", "磁盘已满", "-", "-", "-", false},
        {uploads[5]->contentName(), "UPDOWNLOADER_UPLOAD_FAILED_INDICATE.png", "上传失败", "-", "-", "-", false},
        {uploads[7]->contentName(), "UPDOWNLOADER_UPLOAD_FAILED_INDICATE.png", "文件已不存在", "-", "-", "-", false},
    };
    ASSERT_EQ(table().numberOfRowsInSection(0), static_cast<int>(expected.size()));
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const Shown actual = shown(static_cast<int>(row));
        // The name is checked on its own first, so a row in the wrong place can be told from a row
        // in the right place with wrong contents.
        EXPECT_EQ(actual.name, expected[row].name) << "row " << row;
        EXPECT_EQ(actual, expected[row]) << "row " << row;
    }
    // Row 9 is the first failed download and row 2 the waiting one. Both use the same label, so
    // the colour is what sets a failure apart.
    const auto failed = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(9));
    const UIColor red = UIColor::colorWithRed(1, 10 / 255.0, 10 / 255.0, 1);
    EXPECT_EQ(failed->waitingLabel()->textColor(), red);
    const auto waiting = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(2));
    EXPECT_NE(waiting->waitingLabel()->textColor(), red);
    // One running task is enough for the button to offer pausing, whatever the many paused and
    // failed ones say.
    EXPECT_EQ(rightButton().currentTitle(), UpDownloaderViewController::kPauseAll);
}

// The backup is asked to stop when its task ends paused, to start when the
// task was paused and is resumed.
TEST_F(UpDownloaderViewControllerTest, TheRightButtonAndTheBackupFollowTheQueueStates) {
    struct Case {
        std::string scene;
        std::string title;
        bool enabled;
        std::optional<bool> backupStarts;
    };
    // The order matters, as each scene adds to the queues the one before it left: the backup
    // upload stays from the second scene on, and the download of the third is the one paused in
    // the fourth.
    const Case cases[] = {
        {"empty", UpDownloaderViewController::kNothingToPause, false, std::nullopt},
        {"only backup tasks", UpDownloaderViewController::kNothingToPause, false, true},
        {"one running", UpDownloaderViewController::kPauseAll, true, false},
        {"all paused", UpDownloaderViewController::kResumeAll, true, true},
    };
    // Backup is on for the whole case, which is why its view is expected to be visible in every
    // scene, the empty one included.
    setBackup(true);
    std::shared_ptr<UploadTask> backup;
    for (const Case& c : cases) {
        if (c.scene == "only backup tasks") {
            backup = queueUploads(1).at(0);
            backup->setIsBackUpTask(true);
        } else if (c.scene == "one running") {
            queueDownloads(1);
        } else if (c.scene == "all paused") {
            downloader.downloadTaskInfos().at(0)->setPaused(true);
        }
        // Puts the backup task in the opposite of the state expected after opening. Where the
        // backup should start, it is paused here and must be running after open(); in "one
        // running" it is unpaused here and must end paused. The first scene has no value, so the
        // still empty pointer is not touched.
        if (c.backupStarts) {
            backup->setStarted(true);
            backup->setPaused(*c.backupStarts);
        }
        open();
        EXPECT_EQ(rightButton().currentTitle(), c.title) << c.scene;
        EXPECT_EQ(rightButton().isEnabled(), c.enabled) << c.scene;
        if (c.backupStarts) {
            EXPECT_EQ(backup->isPaused(), !*c.backupStarts) << c.scene;
        }
        // With nothing but backup tasks the table has no scrolling either, so it shares the
        // button's expectation.
        EXPECT_EQ(table().isScrollEnabled(), c.enabled) << c.scene;
        EXPECT_FALSE(screen->automaticBackupTaskView()->isHidden()) << c.scene;
    }
}

TEST_F(UpDownloaderViewControllerTest, PauseEveryTaskPausesTheRunningOnesThroughTheirQueues) {
    const auto downloads = queueDownloads(1);
    const auto uploads = queueUploads(2);
    open();
    ASSERT_EQ(rightButton().currentTitle(), UpDownloaderViewController::kPauseAll);
    driver().tap(rightButton());

    EXPECT_EQ(rightButton().currentTitle(), UpDownloaderViewController::kResumeAll);
    EXPECT_TRUE(screen->stateChangeHud()->labelText() == UpDownloaderViewController::kPausing);
    // The second upload was only waiting when the button was tapped, yet it must end started and
    // paused like the first. Otherwise it would still count as waiting in line.
    for (const auto& task : uploads) {
        EXPECT_TRUE(task->isStarted() && task->isPaused() && !task->isFailed()) << task->contentName();
    }
    EXPECT_TRUE(downloads[0]->isStarted() && downloads[0]->isPaused() && !downloads[0]->isFailed());
    EXPECT_FALSE(uploader.hasRunningTask());
    EXPECT_FALSE(downloader.hasRunningTask());
    // Touches are blocked on the navigation controller's view, which also covers the bar with the
    // button. They come back with time alone, so the driver's clock is moved on by 1.9 seconds.
    EXPECT_FALSE(navigation->view()->isUserInteractionEnabled());
    driver().advance(1.5 + 0.3 + 0.1);
    EXPECT_TRUE(navigation->view()->isUserInteractionEnabled());
}

// The second waits in line, no longer failed; the first runs, and counts
// as running so that the queue starts nothing beside it.
TEST_F(UpDownloaderViewControllerTest, ResumeEveryTaskWithTwoInterruptedUploadsResumesTheFirstThroughTheQueue) {
    const auto uploads = queueUploads(2);
    // The first upload is truly sending, so the queue has to stop it. Setting its flags alone
    // would leave the transfer going and the queue still counting it as running.
    uploader.pauseUploadTask(uploads[0]->taskID());
    for (const auto& task : uploads) {
        task->setStarted(true);
        task->setPaused(true);
    }
    uploads[1]->setFailed(true);
    open();
    driver().tap(rightButton());
    EXPECT_EQ(rightButton().currentTitle(), UpDownloaderViewController::kPauseAll);
    EXPECT_FALSE(uploads[0]->isPaused());
    EXPECT_TRUE(uploads[0]->isStarted());
    // Not started but paused is the waiting state, so the second upload is back in line and not
    // interrupted any more.
    EXPECT_FALSE(uploads[1]->isStarted());
    EXPECT_TRUE(uploads[1]->isPaused());
    EXPECT_FALSE(uploads[1]->isFailed());
}

// Queued without network, the three wait as offline tasks; resumed, they
// are registered in a row, and the screen takes no touch until then.
TEST_F(UpDownloaderViewControllerTest, ResumeEveryTaskWithOfflineUploadsFirstTakesNoTouchUntilTheyAreRegistered) {
    network->setFlags(0);
    // With the network off no upload gets to run, so queueUploads() would wait for a running task
    // in vain and throw.
    addUploads(3);
    ASSERT_TRUE(pump([&] { return uploader.uploadTasks().size() == 3; }));
    const auto uploads = uploader.uploadTasks();
    for (const auto& task : uploads) ASSERT_TRUE(task->isOfflineTask());
    int registered = 0;
    NotificationCenter::defaultCenter().addObserver(this, Uploader::kOffLineRegisterFinishNotification, nullptr,
                                                    [&](const Notification&) { ++registered; });
    // The network comes back before the screen opens, so the tap finds it reachable. The tasks
    // keep their offline mark until they are registered.
    network->setFlags(kReachabilityFlagReachable);
    open();
    driver().tap(rightButton());

    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    EXPECT_FALSE(rightButton().isEnabled());
    // If the tap got through, it would act on the second upload, so its unchanged paused flag
    // shows that the block holds for the rows too.
    driver().tapRow(table(), {1, 0});
    EXPECT_TRUE(uploads[1]->isPaused()) << "the tap did not reach the row";
    // One notification stands for the whole batch: at the first one, all three tasks must have
    // lost their offline mark.
    ASSERT_TRUE(pump([&] { return registered == 1; }));
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(rightButton().isEnabled());
    for (const auto& task : uploads) EXPECT_FALSE(task->isOfflineTask()) << task->contentName();
}

TEST_F(UpDownloaderViewControllerTest, TappingAPausedDownloadWhileAnotherRunsPutsItBackInLine) {
    const auto downloads = queueDownloads(2);
    downloads[1]->setStarted(true);
    downloads[1]->setPaused(true);
    open();
    driver().tapRow(table(), {1, 0});
    // The tapped task may not start beside the running one, so it loses its started flag and
    // waits, while the first download carries on undisturbed.
    EXPECT_FALSE(downloads[1]->isStarted());
    EXPECT_TRUE(downloads[0]->isRunning());
    EXPECT_TRUE(downloader.hasRunningTask());
}

TEST_F(UpDownloaderViewControllerTest, TappingARunningUploadPausesIt) {
    const auto uploads = queueUploads(1);
    open();
    driver().tapRow(table(), {0, 0});
    EXPECT_TRUE(uploads[0]->isStarted() && uploads[0]->isPaused());
    EXPECT_FALSE(uploader.hasRunningTask());
    EXPECT_EQ(rightButton().currentTitle(), UpDownloaderViewController::kResumeAll);
}

// A sign-out reads the queues again without a word to the screen: the rows
// it laid out before name tasks and records that are gone.
TEST_F(UpDownloaderViewControllerTest, RowsOfAQueueReadAgainUnderTheScreenShowNothingUntilItReloads) {
    queueUploads(1);
    open();
    ASSERT_EQ(table().numberOfRowsInSection(0), 1);
    const auto account = session.userID();
    // Without a user the reload finds no uploads, so the queue is empty while the table still
    // counts one row.
    session.setUserID(std::nullopt);
    uploader.reloadUploadData();
    ASSERT_TRUE(uploader.uploadTasks().empty());
    // As the table asks for a row it still counts, before it counts again.
    EXPECT_NO_THROW(screen->tableViewCellForRowAtIndexPath(table(), NSIndexPath(0, 0)));
    session.setUserID(account);
}

TEST_F(UpDownloaderViewControllerTest, DeletingTheLastTaskDisablesTheRightButton) {
    // Paused, the task goes at once; a running one only when its cancelled
    // transfer reports back.
    const auto downloads = queueDownloads(1);
    downloader.pauseDownloadTask(downloads[0]->contentID());
    ASSERT_FALSE(downloader.hasRunningTask());
    open();
    const auto cell = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(0));
    driver().tap(*cell->deleteBtn());
    // Checked right after the tap, with no pumping between: the button must not wait for the
    // queue's notice, or it could be tapped for a task already deleted.
    EXPECT_FALSE(rightButton().isEnabled());
    EXPECT_TRUE(screen->buttonState());
    // The queue's own notice of the change empties the tab.
    ASSERT_TRUE(pump([&] { return downloader.taskCount() == 0 && table().numberOfRowsInSection(0) == 0; }));
    EXPECT_FALSE(rightButton().isEnabled());
}

TEST_F(UpDownloaderViewControllerTest, DeletingAStartedUploadWithoutNetworkOnlyAlerts) {
    const auto uploads = queueUploads(1);
    open();
    // Cut only after the upload has started. An upload queued without network would become an
    // offline task, and this case is about a started one.
    network->setFlags(0);
    const auto cell = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(0));
    driver().tap(*cell->deleteBtn());
    driver().settle();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "当前网络不可用！");
    // The alert stands in place of the deletion, so the task must still be in its queue.
    EXPECT_EQ(uploader.uploadTasks().size(), 1u);
}

TEST_F(UpDownloaderViewControllerTest, TheFinishedTabListsNewestFirstAndAnnouncesATappedRecord) {
    // No transfer may be held here, because the finished tab needs tasks that have run to their
    // end.
    cloud->releaseDownloads();
    for (const char* name : {"a.bin", "b.bin"}) {
        const std::string id =
            cloud->store().addContent(cloud->store().topCatalogID(), name, patterned(1000)).value.contentID;
        downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(Paths::documentsDirectory() + "/" + name,
                                                                    session.userID().value_or(""), id, 1000,
                                                                    UIImageRef(), TransferTypeDocument));
    }
    downloader.download();
    for (int i = 0; i < 2; ++i) {
        const std::string name = "u" + std::to_string(i) + ".bin";
        const Bytes bytes = patterned(2000 + static_cast<std::size_t>(i));
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 2000 + i);
        auto info = std::make_shared<UploadInfo>(session.userID().value_or(""), std::nullopt, "", nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(folder / name, name, ""));
        uploader.addUploadInfo(info);
    }
    uploader.upload();
    ASSERT_TRUE(pump([&] { return downloader.finishedTaskCount() == 2 && uploader.finishedTaskCount() == 2; }));
    const auto& done = downloader.finishedTaskInfos();
    // Real completions would lie too close together to prove an order, so the times are set by
    // hand. They interleave the queues: the download of 2 May comes first, then the upload of 1
    // May at 12:00, then the download of 10:00 that day. Times from one queue alone would not show
    // that the two lists are merged.
    done[0]->setCompletionTime("2013-05-01 10:00:00");
    done[1]->setCompletionTime("2013-05-02 09:00:00");
    uploader.finishedTaskInfos()[0]->setCompletionTime("2013-05-01 12:00:00");
    // Marked as a backup, this record is left out of the list, so three rows stand for four
    // finished tasks.
    uploader.finishedTaskInfos()[1]->setIsBackUpTask(true);
    open();
    driver().tap(*screen->transmissionCompleteBtn());

    EXPECT_EQ(rightButton().currentTitle(), UpDownloaderViewController::kClearAll);
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{done[1]->saveFileName(), uploader.finishedTaskInfos()[0]->saveFileName(),
                                                     done[0]->saveFileName()}));
    // Row 1 is tapped before row 0, so the recorded senders also show that each tap announced its
    // own record.
    driver().tapRow(table(), {1, 1});
    driver().tapRow(table(), {0, 1});
    EXPECT_EQ(selectedRecords, (std::vector<const void*>{uploader.finishedTaskInfos()[0].get(), done[1].get()}));

    driver().tap(rightButton());
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag(), UpDownloaderViewController::kClearAllAlertTag);
    EXPECT_EQ(alerts[0]->message(), "清除所有传输完成历史记录？");
    driver().pressAlertButton("确定");
    // The records go only once the alert is confirmed. The upload count must fall from 2 to 0, so
    // clearing also takes the backup record that the list did not show.
    EXPECT_EQ(downloader.finishedTaskCount(), 0u);
    EXPECT_EQ(uploader.finishedTaskCount(), 0u);
    EXPECT_EQ(table().numberOfRowsInSection(1), 0);
    EXPECT_FALSE(rightButton().isEnabled());
}

TEST_F(UpDownloaderViewControllerTest, SwipeDeletingTheLastRecordShowsTheEmptyPicture) {
    const std::string id = cloud->store().addContent(cloud->store().topCatalogID(), "one.bin", patterned(500)).value.contentID;
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(Paths::documentsDirectory() + "/one.bin",
                                                                session.userID().value_or(""), id, 500, UIImageRef(),
                                                                TransferTypeDocument));
    downloader.download();
    ASSERT_TRUE(pump([&] { return downloader.finishedTaskCount() == 1; }));
    open();
    driver().tap(*screen->transmissionCompleteBtn());
    ASSERT_EQ(table().numberOfRowsInSection(1), 1);
    driver().swipeRow(table(), {0, 1});
    driver().tap(*cellAt(0, 1)->deleteConfirmationButton());

    EXPECT_EQ(downloader.finishedTaskCount(), 0u);
    EXPECT_EQ(table().numberOfRowsInSection(1), 0);
    EXPECT_FALSE(rightButton().isEnabled());
    // Removing the last row has to swap the two pictures as well, or the tab would be left blank.
    EXPECT_FALSE(screen->noTaskPictureImage()->isHidden());
    EXPECT_TRUE(screen->taskPictureImage()->isHidden());
    EXPECT_EQ(*screen->noTaskPictureImage()->backgroundColor(),
              UIColor::colorWithPatternImage(UIImage::imageNamed("UpDownloaderViewController_ChuanShuWanCheng.png")));
}

TEST_F(UpDownloaderViewControllerTest, AProgressNotificationUpdatesOnlyTheVisibleCellOfItsTask) {
    const auto downloads = queueDownloads(2);
    open();
    const auto first = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(0));
    const auto second = std::dynamic_pointer_cast<UpDownloaderTableCell>(cellAt(1));
    // A marker: refilling the second cell would write its task's file name over it. The first
    // cell's speed label is emptied for the opposite reason, so that any text found there later
    // was written by the update.
    second->nameLabel()->setText("untouched");
    first->receivedSizeLabel()->setText("");
    downloads[0]->setProgressed(0.5f);
    // The task itself is the sender, and that is how the screen finds the row to update. Half of
    // 163,840 bytes is 81,920, hence the 80.0KB expected below.
    NotificationCenter::defaultCenter().post(Downloader::kDownloadProgressNotification, downloads[0].get());

    EXPECT_FLOAT_EQ(first->progressView()->progress(), 0.5f);
    EXPECT_EQ(first->totalSizeLabel()->text(), "80.0KB/160.0KB");
    EXPECT_NE(first->receivedSizeLabel()->text(), "");
    EXPECT_EQ(second->nameLabel()->text(), "untouched");
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 0}), first);
}

// A row's badge says which way its file goes, in the colour of the row's
// progress bar: blue down, green up, whatever the state.
TEST_F(UpDownloaderViewControllerTest, EachStatesBadgeTakesTheColourOfItsDirection) {
    for (const char* state : {"WAITING", "STARTING", "PAUSED", "FAILED"}) {
        for (const bool up : {false, true}) {
            const std::string name = std::string("UPDOWNLOADER_") + (up ? "UPLOAD_" : "DOWNLOAD_") + state + "_INDICATE.png";
            const auto badge = UIImage::imageNamed(name);
            ASSERT_TRUE(badge) << name;
            // Inside the round tile, left of its glyph.
            const testsupport::Rgba fill = testsupport::TestPictures::pixelAt(badge->CGImage(), 6, 18);
            // The channel of the badge's direction must lead red and the other direction's channel
            // by more than 40. For an upload, green is held against red and blue, so a grey or
            // white pixel fails.
            const int towards = up ? fill.g : fill.b;
            const int other = up ? fill.b : fill.g;
            EXPECT_GT(towards, fill.r + 40) << name << " " << fill;
            EXPECT_GT(towards, other + 40) << name << " " << fill;
        }
    }
}

// Where the white glyph of a transfer badge lies in its round tile: the
// count of its pixels and their mean position, as fractions of the tile.
struct BadgeGlyph {
    int pixels = 0;
    double x = 0, y = 0;
};

// Finds the tile as the bounding box of the pixels at least half opaque, then averages the
// near-white pixels in its middle. Positions are divided by the tile's size, so badges with
// different margins can be compared.
BadgeGlyph glyphOf(const Image& badge) {
    // Starting from an inverted box lets the first opaque pixel set all four edges. With none, the
    // box stays inverted: in an image 40 pixels high the height is -40, so the scan below would
    // start at 32 and have to stay under 8. It does not run, and the glyph has no pixels.
    int left = badge.pixelWidth(), top = badge.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < badge.pixelHeight(); ++y) {
        for (int x = 0; x < badge.pixelWidth(); ++x) {
            if (testsupport::TestPictures::pixelAt(badge, x, y).a < 128) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // Inside the tile's white rim.
    const double width = right - left + 1, height = bottom - top + 1;
    BadgeGlyph glyph;
    // Takes the middle 60 percent on each axis: in a tile 40 pixels wide, offsets 8 to 31.
    for (int y = top + static_cast<int>(height * 0.2); y < top + height * 0.8; ++y) {
        for (int x = left + static_cast<int>(width * 0.2); x < left + width * 0.8; ++x) {
            const testsupport::Rgba pixel = testsupport::TestPictures::pixelAt(badge, x, y);
            // The lowest channel decides, so a pixel counts only if all three are bright. A tinted
            // one is low in at least one of them.
            if (std::min({pixel.r, pixel.g, pixel.b}) < 220) continue;
            ++glyph.pixels;
            glyph.x += (x - left) / width;
            glyph.y += (y - top) / height;
        }
    }
    // Without pixels the division would give NaN, so the position stays at zero and the count
    // tells the caller.
    if (glyph.pixels > 0) glyph.x /= glyph.pixels, glyph.y /= glyph.pixels;
    return glyph;
}

// Both directions of a state show one glyph, but a running transfer's arrow
// points its way: up for an upload, down for a download.
TEST_F(UpDownloaderViewControllerTest, EachStatesBadgeShowsOneGlyphAndARunningOnesArrowPointsItsWay) {
    for (const char* state : {"WAITING", "STARTING", "PAUSED", "FAILED"}) {
        SCOPED_TRACE(state);
        const auto badge = [&](const char* direction) {
            const auto image = UIImage::imageNamed(std::string("UPDOWNLOADER_") + direction + "_" + state + "_INDICATE.png");
            // A missing picture gives a glyph of zero pixels, which the count checks below turn
            // into a failure.
            return image ? glyphOf(image->CGImage()) : BadgeGlyph{};
        };
        const BadgeGlyph up = badge("UPLOAD"), down = badge("DOWNLOAD");
        ASSERT_GT(up.pixels, 20);
        ASSERT_GT(down.pixels, 20);
        EXPECT_NEAR(up.x, down.x, 0.03);
        if (std::string(state) == "STARTING") {
            EXPECT_LT(up.y, 0.5) << "an upload's arrow head is at the top";
            EXPECT_GT(down.y, 0.5) << "a download's arrow head is at the bottom";
            // The two arrows point opposite ways, so the height and pixel comparisons below hold
            // only for the other three states.
            continue;
        }
        EXPECT_NEAR(up.y, down.y, 0.03);
        // The tolerance is a quarter of the download's count in integer division: with 103 pixels,
        // a difference of up to 25 passes.
        EXPECT_NEAR(up.pixels, down.pixels, down.pixels / 4) << "their tints shade the glyphs' edges apart";
    }
}

TEST(UpDownloaderSpeedText, StrictThresholdsWithOneDecimal) {
    // A value equal to a threshold keeps the smaller unit: 1024 stays in bytes, and 1048576 reads
    // 1024.0KB while one more gives 1.0M. The last value is doubled because a float cannot hold
    // 1073741825: it rounds to 1073741824, the threshold itself, and would not go over it.
    const std::pair<float, const char*> cases[] = {
        {0, "0.0B/S"},           {1024, "1024.0B/S"},          {1536, "1.5KB/S"},
        {1048576, "1024.0KB/S"}, {1048577, "1.0M/S"},          {1073741825.0f * 2, "2.0G/S"},
    };
    for (const auto& [speed, text] : cases) EXPECT_EQ(UpDownloaderViewController::rateConversion(speed), text) << speed;
}

}  // namespace
}  // namespace velora::app
