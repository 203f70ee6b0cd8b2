/*
 * Checks the two transfer records that are kept on disk, the download task and the entry of a
 * finished download. A task takes its content id from its address when it is made, starts out
 * waiting, and loses its momentary flags on the way through the keyed archive. A finished entry
 * keeps the fields it was made with. Both go through readBack, which archives and unarchives a
 * record in memory.
 */
#include "Classes/session/transfers/DownloadTask.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/TransferType.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using velora::testsupport::TestPictures;

namespace {

// Archives the record as the root object and reads it into a new one of the same type; null means
// that archiving failed or that the root is not a Record.
template <class Record>
std::shared_ptr<Record> readBack(const std::shared_ptr<Record>& record) {
    auto data = KeyedArchiver::archivedDataWithRootObject(Value(record));
    if (!data) return nullptr;
    return KeyedUnarchiver::unarchiveObjectWithData(*data).template objectAs<Record>();
}

// The address yields content id C9 and the path yields file name r.pdf, which later checks rely
// on.
std::shared_ptr<DownloadTask> sampleTask() {
    return std::make_shared<DownloadTask>("http://h/d?contentID=C9&amp;k=1", "/d/Documents/docFile/r.pdf", 2048,
                                          std::make_shared<const UIImage>(TestPictures::photoLike(4, 4)),
                                          TransferTypeDocument, "138", "http://t/9");
}

TEST(DownloadTaskTest, TheContentIDRunsFromTheMarkToTheLastEscapedSeparator) {
    struct Case {
        const char* address;
        const char* id;
    };
    // In the address ending in y=2 the last escaped separator stands before y, so the id keeps the
    // earlier one and x=1. A plain ampersand does not end an id, and a separator before the mark
    // does not count, so both give an empty id.
    for (const Case& c : {Case{"", ""},
                          Case{"http://h/d?contentID=ABC&amp;x=1&amp;y=2", "ABC&amp;x=1"},
                          Case{"http://h/d?contentID=ABC&amp;", "ABC"},
                          Case{"http://h/d?contentID=ABC&x=1", ""},
                          Case{"http://h/d?id=ABC&amp;x=1", ""},
                          Case{"http://h/d?a=1&amp;contentID=ABC", ""},
                          Case{"contentID=&amp;", ""}}) {
        EXPECT_EQ(DownloadTask::contentIDFromURL(c.address), c.id) << c.address;
    }
}

TEST(DownloadTaskTest, ANewTaskIsWaitingWithAFreshUpperCaseId) {
    auto task = sampleTask();
    EXPECT_EQ(task->contentID(), "C9");
    EXPECT_EQ(task->saveFileName(), "r.pdf");
    EXPECT_EQ(task->appName(), "Apple Velora");
    EXPECT_EQ(task->downloaderTaskSyncToken(), "-1");
    EXPECT_TRUE(task->taskContentID().empty());
    // Waiting is the pair of not started and paused; a paused transfer is started and paused.
    EXPECT_FALSE(task->isStarted());
    EXPECT_TRUE(task->isPaused());
    EXPECT_FALSE(task->isFailed() || task->isAutoPaused() || task->isResumed() || task->isDeleted() ||
                 task->isFinished());
    EXPECT_TRUE(std::regex_match(task->localTaskID(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    // A second task from the same arguments gets another id, so the id does not depend on them.
    EXPECT_NE(task->localTaskID(), sampleTask()->localTaskID());
}

TEST(DownloadTaskTest, ReadBackTasksArePausedAndKeepStartFailureAndProgress) {
    struct Case {
        const char* state;
        bool started, paused, failed;
        float progress;
    };
    // Paused is written as given but reads back as true in each case: running goes in with paused
    // false and comes out paused, with its progress of 0.4 kept.
    for (const Case& c : {Case{"running", true, false, false, 0.4f}, Case{"failed", true, false, true, 0.25f},
                          Case{"waiting", false, true, false, 0.f}, Case{"paused", true, true, false, 0.6f}}) {
        auto task = sampleTask();
        task->setStarted(c.started);
        task->setPaused(c.paused);
        task->setFailed(c.failed);
        task->setProgressed(c.progress);
        // These differ from the values of a fresh task, so the checks below can tell that reading
        // back resets them.
        task->setAutoPaused(true);
        task->setResumed(true);
        task->setDeleted(true);
        task->setIsFinished(true);
        task->setRemained(0.5f);
        task->setPausedProgress(0.5f);
        task->setTaskContentID("C9");
        auto read = readBack(task);
        ASSERT_TRUE(read) << c.state;
        EXPECT_EQ(read->isStarted(), c.started) << c.state;
        EXPECT_TRUE(read->isPaused()) << c.state;
        EXPECT_EQ(read->isFailed(), c.failed) << c.state;
        EXPECT_FLOAT_EQ(read->progressed(), c.progress) << c.state;
        EXPECT_FALSE(read->isAutoPaused() || read->isResumed() || read->isDeleted() || read->isFinished()) << c.state;
        EXPECT_EQ(read->remained(), 0.f);
        EXPECT_EQ(read->pausedProgress(), 0.f);
        EXPECT_EQ(read->downloadURL(), task->downloadURL());
        EXPECT_EQ(read->savedPath(), task->savedPath());
        EXPECT_EQ(read->saveFileName(), "r.pdf");
        EXPECT_EQ(read->contentID(), "C9");
        EXPECT_EQ(read->taskContentID(), "C9");
        EXPECT_EQ(read->contentSize(), 2048);
        EXPECT_EQ(read->type(), TransferTypeDocument);
        EXPECT_EQ(read->localTaskID(), task->localTaskID());
        EXPECT_EQ(read->imageUrl(), "http://t/9");
        EXPECT_EQ(read->msMSDN(), "138");
        EXPECT_EQ(read->appName(), "Apple Velora");
        EXPECT_TRUE(read->thumbImage());
    }
}

TEST(DownloadTaskTest, AFinishedEntryReadsBackExactlyAsWritten) {
    auto entry = std::make_shared<DownloadFinishedTask>("a.mp3", "下载完成于2026-12-12 10:00:01", "2026-12-12 10:00:01",
                                                        nullptr, "/d/Documents/musicDir/a.mp3", TransferTypeMusic,
                                                        "http://t/a");
    auto read = readBack(entry);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->saveFileName(), "a.mp3");
    EXPECT_EQ(read->status(), "下载完成于2026-12-12 10:00:01");
    EXPECT_EQ(read->completionTime(), "2026-12-12 10:00:01");
    EXPECT_EQ(read->saveFilePath(), "/d/Documents/musicDir/a.mp3");
    EXPECT_EQ(read->type(), TransferTypeMusic);
    EXPECT_EQ(read->imageUrl(), "http://t/a");
    // Made with a null picture, which must come back as none and not make the entry unreadable.
    EXPECT_FALSE(read->thumbImage());
}

}  // namespace
