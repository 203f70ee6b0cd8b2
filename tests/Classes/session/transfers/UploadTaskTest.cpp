/*
 * Checks the state of a fresh upload task, and what is left of a task and of a finished entry once
 * they have been archived and read back. Both round trips go through readBackUpload(). A task
 * keeps its identity, position and failure mark but always returns paused, while the finished
 * entry returns with the values it was written with.
 */
#include "Classes/session/transfers/UploadTask.h"

#include <gtest/gtest.h>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using velora::testsupport::TestPictures;

namespace {

// Returns null when encoding fails, and the callers assert on the result, so a failed round trip
// ends the test before any field is read.
template <class Record>
std::shared_ptr<Record> readBackUpload(const std::shared_ptr<Record>& record) {
    auto data = KeyedArchiver::archivedDataWithRootObject(Value(record));
    if (!data) return nullptr;
    return KeyedUnarchiver::unarchiveObjectWithData(*data).template objectAs<Record>();
}

// The size is 2.5 times 1,048,576 bytes, which makes the position and progress set in the
// read-back test agree.
std::shared_ptr<UploadTask> sampleUploadTask() {
    return std::make_shared<UploadTask>("/d/Documents/docFile/report.pdf", "report.pdf", 2'621'440, "T1",
                                        "http://h/up", 0, nullptr, TransferTypeDocument);
}

TEST(UploadTaskTest, ANewTaskIsAWaitingFirstStart) {
    auto task = sampleUploadTask();
    EXPECT_EQ(task->fileName(), "report.pdf");
    EXPECT_TRUE(task->isPaused());
    EXPECT_TRUE(task->isFirstStart());
    // The flags are joined in one expression, so a failure here tells that one of them is set but
    // not which.
    EXPECT_FALSE(task->isStarted() || task->isFailed() || task->isAutoPaused() || task->isResumed() ||
                 task->isDeleted() || task->isMultiChunkTask() || task->isMultiChunkFinished() ||
                 task->isOfflineTask() || task->isBackUpTask());
    EXPECT_TRUE(task->parentCatalogID().empty());
    EXPECT_TRUE(task->taskContentID().empty());
    EXPECT_TRUE(task->systemUploadPhotosPath().empty());
    // The local ID is not among the constructor's arguments; the task gives itself one when it is
    // made.
    EXPECT_EQ(task->localTaskID().size(), 36u);
}

TEST(UploadTaskTest, ReadBackTasksArePausedNoFirstStartAndKeepTheirPosition) {
    // The three flags as they are written. On reading, started and failed must match them, while
    // paused must be true whatever was written.
    struct Case {
        const char* state;
        bool started, paused, failed;
    };
    // The "running" case matters most: it is written with paused false and must come back paused,
    // still marked as started.
    for (const Case& c : {Case{"running", true, false, false}, Case{"failed", true, false, true},
                          Case{"waiting", false, true, false}}) {
        auto task = sampleUploadTask();
        task->setStarted(c.started);
        task->setPaused(c.paused);
        task->setFailed(c.failed);
        // 1,048,576 of 2,621,440 bytes is 0.4, the progress set on the next lines.
        task->setBeginBytes(1'048'576);
        task->setProgressed(0.4f);
        task->setShowProgressed(0.4f);
        // From here to the paused progress the values differ from those expected after reading, so
        // the checks below prove that they are reset and not merely untouched.
        task->setAutoPaused(true);
        task->setResumed(true);
        task->setDeleted(true);
        task->setRemained(0.3f);
        task->setPausedProgress(0.3f);
        task->setMultiChunkTask(true);
        task->setOfflineTask(true);
        task->setIsBackUpTask(true);
        task->setParentCatalogID("P");
        task->setTaskContentID("C1");
        task->setSystemUploadPhotosPath("assets-library://asset/asset.PNG?id=2&ext=PNG");
        task->setThumbImage(std::make_shared<const UIImage>(TestPictures::photoLike(3, 2)));
        auto read = readBackUpload(task);
        ASSERT_TRUE(read) << c.state;
        EXPECT_EQ(read->isStarted(), c.started) << c.state;
        EXPECT_TRUE(read->isPaused()) << c.state;
        EXPECT_EQ(read->isFailed(), c.failed) << c.state;
        // First start was never changed in this test and is true on a new task, so reading the
        // archive is what turns it off.
        EXPECT_FALSE(read->isFirstStart() || read->isAutoPaused() || read->isResumed() || read->isDeleted())
            << c.state;
        EXPECT_EQ(read->beginBytes(), 1'048'576);
        EXPECT_FLOAT_EQ(read->progressed(), 0.4f);
        EXPECT_FLOAT_EQ(read->showProgressed(), 0.4f);
        // Both were written as 0.3 and return as 0, although the progress itself is kept.
        EXPECT_EQ(read->remained(), 0.f);
        EXPECT_EQ(read->pausedProgress(), 0.f);
        EXPECT_TRUE(read->isMultiChunkTask());
        EXPECT_FALSE(read->isMultiChunkFinished());
        EXPECT_TRUE(read->isOfflineTask());
        EXPECT_TRUE(read->isBackUpTask());
        EXPECT_EQ(read->parentCatalogID(), "P");
        EXPECT_EQ(read->taskContentID(), "C1");
        EXPECT_EQ(read->systemUploadPhotosPath(), "assets-library://asset/asset.PNG?id=2&ext=PNG");
        EXPECT_EQ(read->filePath(), "/d/Documents/docFile/report.pdf");
        EXPECT_EQ(read->fileName(), "report.pdf");
        EXPECT_EQ(read->contentName(), "report.pdf");
        EXPECT_EQ(read->fileSize(), 2'621'440);
        EXPECT_EQ(read->taskID(), "T1");
        EXPECT_EQ(read->uploadURL(), "http://h/up");
        EXPECT_EQ(read->type(), TransferTypeDocument);
        // Every new task makes its own local ID, so equality here proves that the ID came from the
        // archive.
        EXPECT_EQ(read->localTaskID(), task->localTaskID());
        ASSERT_TRUE(read->thumbImage());
        EXPECT_EQ(read->thumbImage()->size().height, 2);
    }
}

TEST(UploadTaskTest, AFinishedEntryReadsBackExactlyAsWritten) {
    auto entry = std::make_shared<UploadFinishedTask>("p.jpg", "上传完成", "2026-06-01 08:00:00", nullptr,
                                                      "/d/Documents/p.jpg", TransferTypePhoto);
    EXPECT_FALSE(entry->isBackUpTask());
    // Set after the default was checked as false, so the true read back below can only come from
    // the archive.
    entry->setIsBackUpTask(true);
    auto read = readBackUpload(entry);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->saveFileName(), "p.jpg");
    EXPECT_EQ(read->status(), "上传完成");
    EXPECT_EQ(read->completionTime(), "2026-06-01 08:00:00");
    EXPECT_EQ(read->saveFilePath(), "/d/Documents/p.jpg");
    EXPECT_EQ(read->type(), TransferTypePhoto);
    EXPECT_TRUE(read->isBackUpTask());
}

}  // namespace
