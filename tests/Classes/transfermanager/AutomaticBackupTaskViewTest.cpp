/*
 * Checks the table that sums up the photo backup in a single row: whether the row is there, what
 * its cell says and when an empty queue is announced. A test sets the switch and the session's
 * counts, may put a held upload into the real uploader, and only then shows the view, which reads
 * all of this as it loads. Later progress reaches the cell through a notification, without a
 * reload.
 */
#include "Classes/transfermanager/AutomaticBackupTaskView.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/NotificationCenter.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/transfermanager/UpDownloaderTableCell.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;
using testsupport::patterned;
using testserver::TransferFaults;
using UIDriver = testsupport::ScreenDriver;

class AutomaticBackupTaskViewTest : public testsupport::TransferScreenFixture {
protected:
    UIDriver& driver = screenDriver;
    std::shared_ptr<AutomaticBackupTaskView> row;
    int emptyQueuePosts = 0;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        // The handler captures this fixture, so TearDown removes it before the fixture goes away.
        NotificationCenter::defaultCenter().addObserver(this, BackupSettings::kUploadBackupTaskCountNotification, nullptr,
                                                        [this](const Notification&) { ++emptyQueuePosts; });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        row.reset();
        TransferScreenFixture::TearDown();
    }

    // A backup upload held on its first chunk, half shown as sent.
    std::shared_ptr<UploadTask> backupTaskUploading(std::int32_t type) {
        // Armed before the upload starts, or the first chunk could slip through and the task might
        // finish before the row is looked at.
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 10'000);
        const Bytes bytes = patterned(200'000);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the uploader opens it.
        std::ofstream(folder / "IMG_0004.JPG", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 200'000);
        auto info = std::make_shared<UploadInfo>(session.userID().value_or(""), std::nullopt, "", nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(folder / "IMG_0004.JPG", "IMG_0004.JPG", ""));
        uploader.addUploadInfo(info);
        uploader.upload();
        // The count is tested first, so the task list is not indexed while still empty.
        EXPECT_TRUE(ClockedPump::until(driver, [&] { return uploader.taskCount() == 1 && uploader.uploadTasks()[0]->isRunning(); }));
        const auto task = uploader.uploadTasks().at(0);
        // The uploader made this task from an ordinary document upload. The backup mark, the type
        // and the progress are set on it afterwards, so the figures in the row do not depend on
        // how much was really sent.
        task->setIsBackUpTask(true);
        task->setType(type);
        task->setShowProgressed(0.5f);
        return task;
    }

    // Builds a new view on each call, so whatever the row should reflect has to be set before.
    void show() {
        row = AutomaticBackupTaskView::create({{0, 380}, {320, 45}});
        driver.show(row);
        row->tableView()->reloadData();
        driver.settle();
    }
    // Null when the table has no such row, so tests assert it before use.
    std::shared_ptr<UpDownloaderTableCell> cell() {
        return std::dynamic_pointer_cast<UpDownloaderTableCell>(row->tableView()->cellForRowAtIndexPath({0, 0}));
    }
};

TEST_F(AutomaticBackupTaskViewTest, TheRowFollowsTheSwitchesAndTheRunsCounts) {
    struct Case {
        const char* scene;
        bool on;
        int total;
        int done;
        int rows;
        CGFloat header;
    };
    // The row and its header go together. They vanish only when the backup is on with nothing to
    // count; with the switch off they stay.
    const Case cases[] = {
        {"backup off", false, 10, 3, 1, 21},
        {"on with no run", true, 0, 0, 0, 0},
        {"on during a run", true, 10, 3, 1, 21},
    };
    for (const Case& c : cases) {
        setBackup(c.on);
        session.setBackupTotalNum(c.total);
        session.setBackupingNum(c.done);
        show();
        EXPECT_EQ(row->tableView()->numberOfRowsInSection(0), c.rows) << c.scene;
        EXPECT_EQ(row->tableView()->rectForHeaderInSection(0).size.height, c.header) << c.scene;
        EXPECT_TRUE(row->uploadBackupTaskArray().empty()) << c.scene;
    }
    // The last case leaves 10 and 3 in the session, which the title and the cell below rely on. No
    // upload is queued, hence the waiting picture and no byte count.
    EXPECT_EQ(AutomaticBackupTaskView::title(), "自动备份 ( 3/10 )");
    const auto shown = cell();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->indicateImageView()->image()->name(), "UPDOWNLOADER_UPLOAD_WAITING_INDICATE.png");
    EXPECT_TRUE(shown->slashLabel()->isHidden());
}

TEST_F(AutomaticBackupTaskViewTest, TheFourthPhotoOfTenShowsItsProgressAndBytes) {
    setBackup(true);
    session.setBackupTotalNum(10);
    session.setBackupingNum(3);
    const auto task = backupTaskUploading(TransferTypePhoto);
    show();

    ASSERT_EQ(row->uploadBackupTaskArray().size(), 1u);
    const auto shown = cell();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->nameLabel()->text(), "自动备份 ( 3/10 )");
    EXPECT_EQ(shown->indicateImageView()->image()->name(), "UPDOWNLOADER_UPLOAD_STARTING_INDICATE.png");
    EXPECT_FLOAT_EQ(shown->progressView()->progress(), 0.5f);
    EXPECT_FALSE(shown->slashLabel()->isHidden());
    // Half of the 200,000 bytes is 100,000, and divided by 1024 that gives 97.7 of 195.3.
    EXPECT_EQ(shown->slashLabel()->text(), "97.7KB/195.3KB");
    for (const auto& hidden : {shown->waitingLabel(), shown->receivedSizeLabel(), shown->totalSizeLabel(), shown->pausedLabel()}) {
        EXPECT_TRUE(hidden->isHidden());
    }
    EXPECT_TRUE(shown->deleteBtn()->isHidden());
    EXPECT_TRUE(shown->moviePlayImage()->isHidden());

    task->setProgressed(0.25f);
    task->setShowProgressed(0.25f);
    // Posted with the task as its sender. The cell fetched earlier has to change in place: a
    // quarter is 50,000 bytes, or 48.8KB.
    NotificationCenter::defaultCenter().post(Uploader::kUploadProgressNotification, task.get());
    EXPECT_FLOAT_EQ(shown->progressView()->progress(), 0.25f);
    EXPECT_EQ(shown->slashLabel()->text(), "48.8KB/195.3KB");
}

TEST_F(AutomaticBackupTaskViewTest, AVideoShowsTheMovieMarker) {
    setBackup(true);
    session.setBackupTotalNum(1);
    // The file is the same as for a photo; only the type set on the task calls for the marker.
    backupTaskUploading(TransferTypeVideo);
    show();
    ASSERT_TRUE(cell());
    EXPECT_FALSE(cell()->moviePlayImage()->isHidden());
}

TEST_F(AutomaticBackupTaskViewTest, AnEmptyQueueIsAnnouncedAtEachReading) {
    setBackup(true);
    show();
    // Taken after show(), which may already have announced the empty queue, so only the two
    // readings that follow are counted.
    const int before = emptyQueuePosts;
    row->getAutomaticBackupTaskInformation();
    row->getAutomaticBackupTaskInformation();
    EXPECT_EQ(emptyQueuePosts, before + 2);
    // With the switch off, a further reading of the same empty queue announces nothing, so the
    // count stays at two more.
    setBackup(false);
    row->getAutomaticBackupTaskInformation();
    EXPECT_EQ(emptyQueuePosts, before + 2);
}

}  // namespace
}  // namespace velora::app
