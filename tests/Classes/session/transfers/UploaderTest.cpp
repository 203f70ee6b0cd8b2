/*
 * Drives an upload queue against an in-process cloud server and checks it from three sides: the
 * requests the server recorded, the contents its store ends up with, and the queue's own lists,
 * notifications and archive on disk. A request added to the queue is registered by upload(),
 * becomes a task with a server ID, goes out in chunks and ends as a finished record; the cases
 * break that path at chosen points with faults, pauses, deletes and lost network. A fault has to
 * be armed before the request it is meant for is sent. Replies are handled while the run loop is
 * pumped, so most outcomes are awaited with pumpUntil. Session, paths, network flags and
 * notification center are process-wide, so the fixture sets them up and clears them around a case.
 */
#include "Classes/session/transfers/Uploader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/FolderTreeUploads.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferSessionHooks.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadCopies.h"
#include "Classes/session/transfers/UploaderArchive.h"
#include "formats/codec/Utility.h"
#include "support/foundation/GatedPipe.h"
#include "support/transport/RetriedRequests.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;
using velora::testserver::TransferFaults;
using velora::testsupport::GatedPipe;

namespace {

// Gives a case a fresh queue for a signed-in user, a data directory in the case's temporary
// folder, and network flags the case can switch. The helpers below it keep one convention: a
// file's bytes follow from its size alone, so any stored copy can be checked without keeping the
// original.
class UploaderTest : public ClientLoopbackFixture {
protected:
    // A process-wide object, so what a case sets here outlives the case unless it is cleared
    // again; TearDown clears the user, guest and photo catalog values.
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // Flags of 0 stand for no network; queueing then makes deferred tasks instead of sending
    // registrations.
    std::shared_ptr<ManualNetworkFlagsSource> network;
    std::shared_ptr<Uploader> queue;
    // Names of the notifications heard since SetUp, in the order they were posted. Nothing empties
    // it during a case, so counts add up over the steps and loop rounds of one test.
    std::vector<std::string> posted;

    // The base runs first because the folder and the cloud account come from it. Data directory
    // and user are set before the queue reloads, since the queue's archive is kept under them:
    // without a user a save fails.
    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder.path().string());
        session.setUserID(cloud->account().mobileNumber());
        session.setGuestUser("1");
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        queue = std::make_shared<Uploader>();
        queue->reloadUploadData();
        // One observer collects notifications of differing names, which is what count() relies on.
        // It is registered under the fixture's address so that TearDown can take off exactly this
        // one.
        NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const Notification& note) {
            posted.push_back(note.name);
        });
    }
    // The observer goes first because its callback writes to this fixture. The queue is released
    // while the session and the server still stand, and the data directory is reset last, after
    // the base has finished with its own state.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        queue.reset();
        NetworkFlagsSource::install(nullptr);
        session.setUserID(std::nullopt);
        session.setGuestUser(std::nullopt);
        session.setPhotoCatalogID(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }

    // The content depends on the size alone, so two files of equal size are the same file to a
    // server that compares content: a 5000-byte "again.bin" completes at once if "earlier.bin"
    // with 5000 bytes is stored. Cases that need a real transfer must pick a size not used before.
    std::string writeFile(const std::string& name, std::int64_t size) {
        const Bytes bytes = patterned(static_cast<std::size_t>(size));
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
        return folder / name;
    }
    // Writes the file first and uses one name for both the local file and the cloud copy.
    std::shared_ptr<UploadInfo> request(const std::string& name, std::int64_t size, std::int32_t type = TransferTypeDocument,
                                        const std::string& parentID = "") {
        return requestOf(writeFile(name, size), name, type, parentID);
    }
    // Takes a path that exists already and writes nothing, so it also serves for pipes and for
    // files whose cloud name differs from their local one.
    std::shared_ptr<UploadInfo> requestOf(const std::string& path, const std::string& name,
                                          std::int32_t type = TransferTypeDocument, const std::string& parentID = "") {
        auto info = std::make_shared<UploadInfo>(session.userID().value_or(""), std::nullopt, parentID, nullptr, type);
        info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, ""));
        return info;
    }
    // Adds the whole list before the one upload() call, so the requests form a single batch and
    // share its end notification.
    void queueUpload(const std::vector<std::shared_ptr<UploadInfo>>& infos) {
        for (const auto& info : infos) queue->addUploadInfo(info);
        queue->upload();
    }
    // Both lists have to be empty: a request leaves uploadInfos once it is answered, but its task
    // may still be sending. A paused or failed task stays listed, so waiting here with one in the
    // queue runs into the time limit.
    bool pumpUntilIdle() {
        return pumpUntil([&] { return queue->uploadTasks().empty() && queue->uploadInfos().empty(); });
    }
    // The one cloud copy of the file, compared with the file sent.
    void expectStored(const std::string& name, std::int64_t size) {
        // Exactly one copy is demanded, so a file that was sent twice fails here as well as one
        // that never arrived.
        auto stored = cloud->store().contentsNamed(name);
        ASSERT_EQ(stored.size(), 1u) << name;
        EXPECT_TRUE(*stored[0].bytes == patterned(static_cast<std::size_t>(size))) << name;
    }
    // Range headers in the order the chunks arrived, counted from the last time the recorder was
    // cleared. Chunks that were cut or held are among them.
    std::vector<std::string> chunkRanges() {
        std::vector<std::string> ranges;
        for (const auto& chunk : requestsTo(testserver::CloudService::kUploadPath)) ranges.push_back(chunk.header("Range"));
        return ranges;
    }
    // Counts requests by the opening tag of their XML body, whatever the server replied, so
    // refused and repeated posts are included.
    std::size_t requestsNamed(const std::string& root) {
        std::size_t count = 0;
        for (const auto& sent : server.recorder().requests()) count += sent.body.find("<" + root + ">") != std::string::npos ? 1 : 0;
        return count;
    }
    std::size_t count(const std::string& name) const { return static_cast<std::size_t>(std::count(posted.begin(), posted.end(), name)); }
    // Null when the queue holds no task or more than one. Wait conditions test it before using it,
    // because a task appears only after the registration's reply.
    std::shared_ptr<UploadTask> onlyTask() { return queue->uploadTasks().size() == 1 ? queue->uploadTasks()[0] : nullptr; }
    // Reads the archive from disk, not the queue's memory, so it shows what a restart would find.
    // The archive object needs a source for writing, but only read() is used here. Empty when the
    // file is absent or does not decode.
    std::optional<UploaderArchive::Contents> archived() {
        TransferQueueArchive file(Uploader::kArchiveSuffix, [] { return Dict::make(); });
        auto root = file.read();
        return root ? UploaderArchive::decode(*root) : std::nullopt;
    }
};

TEST_F(UploaderTest, FilesGoInChunksOf524288BytesAndArriveByteIdentical) {
    struct Case {
        std::int64_t size;
        std::vector<std::string> ranges;
    };
    // Both ends of a range are inclusive: 524288 bytes are 0-524287, and one byte more adds the
    // range 524288-524288. An exact multiple, such as 1048576 bytes, ends with a full chunk and
    // sends no empty one after it.
    const Case cases[] = {
        {Uploader::kChunkSize, {"bytes=0-524287"}},
        {Uploader::kChunkSize + 1, {"bytes=0-524287", "bytes=524288-524288"}},
        {2 * Uploader::kChunkSize, {"bytes=0-524287", "bytes=524288-1048575"}},
        {2 * Uploader::kChunkSize + 1, {"bytes=0-524287", "bytes=524288-1048575", "bytes=1048576-1048576"}},
    };
    for (const auto& c : cases) {
        // Without this the ranges of the earlier sizes would be compared too.
        server.recorder().clear();
        const std::string name = "file" + std::to_string(c.size) + ".bin";
        queueUpload({request(name, c.size)});
        ASSERT_TRUE(pumpUntilIdle()) << c.size;
        EXPECT_EQ(chunkRanges(), c.ranges) << c.size;
        expectStored(name, c.size);
        // The finished list is read at its front because the newest record comes first.
        ASSERT_FALSE(queue->finishedTaskInfos().empty());
        EXPECT_EQ(queue->finishedTaskInfos().front()->saveFileName(), name);
        EXPECT_EQ(queue->finishedTaskInfos().front()->status().rfind("上传完成于", 0), 0u);
    }
    EXPECT_EQ(count(Uploader::kUploadSingleFinishedNotification), 4u);
    // The archive is written after the lists in memory change, so the disk is polled until it has
    // caught up. Finished files are kept as records while their tasks are gone from it.
    ASSERT_TRUE(pumpUntil([&] { return archived() && archived()->finished.size() == 4; }));
    EXPECT_TRUE(archived()->tasks.empty());
}

// The service's XML replies declare no character set, so names in them read
// as Latin-1; a task must still be found by its UTF-8 name.
TEST_F(UploaderTest, AFileWithAChineseNameBecomesATaskAndArrives) {
    const std::string name = "年度报告.pdf";
    // Three bytes past one chunk, so the task is looked up by its name for a transfer of two
    // chunks, not just for a single request.
    queueUpload({request(name, Uploader::kChunkSize + 3)});
    ASSERT_TRUE(pumpUntilIdle());
    expectStored(name, Uploader::kChunkSize + 3);
    ASSERT_EQ(queue->finishedTaskInfos().size(), 1u);
    EXPECT_EQ(queue->finishedTaskInfos().front()->saveFileName(), name);
}

// The server recognises the content, not the name: "earlier.bin" and "again.bin" hold the same
// 5000 bytes. The queue then skips the transfer but still reports progress and the finish as if
// one had taken place.
TEST_F(UploaderTest, AFileTheServerHoldsCompletesAtOnceWithoutATask) {
    const Bytes bytes = patterned(5000);
    cloud->store().addContent(cloud->store().topCatalogID(), "earlier.bin", bytes);
    std::vector<float> progress;
    // The address of a local serves as the observer's key, so it can be removed without touching
    // the fixture's own observer.
    NotificationCenter::defaultCenter().addObserver(&progress, Uploader::kUploadProgressNotification, nullptr,
                                                    [&](const Notification& note) {
                                                        progress.push_back(static_cast<const UploadTask*>(note.sender)->progressed());
                                                    });
    // The task's type is the object of the finished notifications; the
    // batch's end has none.
    std::vector<std::pair<std::string, int>> typed;
    for (const char* name : {Uploader::kUploadSingleFinishedNotification, Uploader::kUploadTaskFinishedNotification}) {
        NotificationCenter::defaultCenter().addObserver(&typed, name, nullptr, [&](const Notification& note) {
            // The sender of these notifications is the type wrapped in a Value, not the queue; -1
            // stands for a notification without one and cannot be mistaken for the music type.
            typed.emplace_back(note.name, note.sender ? static_cast<const Value*>(note.sender)->intValue() : -1);
        });
    }
    queueUpload({request("again.bin", 5000, TransferTypeMusic)});
    ASSERT_TRUE(pumpUntil([&] { return !queue->finishedTaskInfos().empty() && queue->uploadInfos().empty(); }));
    // Both callbacks hold references to locals of this test, so they have to be off before it
    // returns.
    NotificationCenter::defaultCenter().removeObserver(&progress);
    NotificationCenter::defaultCenter().removeObserver(&typed);
    EXPECT_TRUE(queue->uploadTasks().empty());
    EXPECT_TRUE(chunkRanges().empty());
    // A single report of 1.0 lets a progress bar fill although no chunk went out.
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    // The order matters to listeners: first the single file's finish, then the task's with its
    // type, then the end of the batch without an object.
    EXPECT_EQ(typed, (std::vector<std::pair<std::string, int>>{{Uploader::kUploadSingleFinishedNotification, TransferTypeMusic},
                                                               {Uploader::kUploadTaskFinishedNotification, TransferTypeMusic},
                                                               {Uploader::kUploadTaskFinishedNotification, -1}}));

    // A backup request is transferred all the same.
    auto backup = request("backup.bin", 5000);
    // Marked before it is queued, because the flag changes how the registration's answer is used:
    // known content is sent again.
    backup->setIsBackUpTask(true);
    queueUpload({backup});
    // For a backup request the queue posts a notification named after the file itself, so the file
    // name is what is waited for.
    ASSERT_TRUE(pumpUntil([&] { return count("backup.bin") == 1; }));
    EXPECT_EQ(chunkRanges().size(), 1u);
    // Still the one record of "again.bin": a backup leaves none in the user's list.
    EXPECT_EQ(queue->finishedTaskInfos().size(), 1u);
}

TEST_F(UploaderTest, ATransferCutMidChunkIsPausedAndResumesFromTheServersCount) {
    // The server takes 1000 bytes of the first chunk and then closes the connection, so it knows
    // more of the file than the client has confirmed.
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Close, 1000, kDroppedAndRetried);
    queueUpload({request("cut.bin", 2 * Uploader::kChunkSize + 7)});
    ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kUploadFailTaskNotification) == 1; }));
    cloud->transferFaults().clear();
    auto task = onlyTask();
    ASSERT_TRUE(task);
    // A cut counts as a pause, although the fail notification was posted for it: the task stays
    // resumable and isFailed() is kept for tasks that cannot go on.
    EXPECT_TRUE(task->isStarted());
    EXPECT_TRUE(task->isPaused());
    EXPECT_FALSE(task->isFailed());
    // The task's own position moves by confirmed chunks, so the 1000 bytes that got through do not
    // show until a resume asks the server.
    EXPECT_EQ(task->beginBytes(), 0);

    ASSERT_TRUE(queue->resumeUploadTask(task->taskID(), *session.userID()));
    ASSERT_TRUE(pumpUntilIdle());
    expectStored("cut.bin", 2 * Uploader::kChunkSize + 7);
    const auto ranges = chunkRanges();
    // The resumed chunk starts at the server's count and has full length: 1000 + 524288 - 1 =
    // 525287. It is not cut short to get back to a multiple of the chunk size.
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=1000-525287"), ranges.end());
}

// A resume first asks the server how much it holds. Here that answer is unusable in three ways,
// and the task falls back to its own position, 0, although the server has 10 bytes already; the
// stored file must still be identical.
TEST_F(UploaderTest, ResumeRepliesThatFailOrLieSendFromTheTasksOwnPosition) {
    using Fault = TransferFaults::ReplyFault;
    for (Fault fault : {Fault::Garbage, Fault::ErrorCode, Fault::Http500}) {
        const std::string name = "resume" + std::to_string(static_cast<int>(fault)) + ".bin";
        // Sizes differ, so the server never holds one already.
        const std::int64_t size = Uploader::kChunkSize + 3 + static_cast<int>(fault);
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Close, 10, kDroppedAndRetried);
        queueUpload({request(name, size)});
        ASSERT_TRUE(pumpUntil([&] { return onlyTask() && onlyTask()->isPaused() && onlyTask()->isStarted(); }))
            << name;
        // The chunk fault is cleared before the reply fault is armed, so the resume's question is
        // the one thing that goes wrong.
        cloud->transferFaults().clear();
        cloud->transferFaults().failNextReply(TransferFaults::kUploadStateRequest, fault);
        queue->resumeUploadTask(onlyTask()->taskID(), *session.userID());
        ASSERT_TRUE(pumpUntilIdle()) << name;
        expectStored(name, size);
    }
}

TEST_F(UploaderTest, AResumeFindingTheWholeFileOnTheServerCompletesAtOnce) {
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 0);
    queueUpload({request("held.bin", 300)});
    // Waits until the request has reached the server and is held there; a pause before that would
    // not interrupt a transfer.
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    auto task = onlyTask();
    ASSERT_TRUE(queue->pauseUploadTask(task->taskID()));
    // The pause is announced once the cancelled request has reported back, which takes turns of
    // the run loop.
    ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kUploadPauseTaskNotification) == 1; }));
    // The held bytes arrive after the client gave up: the server now holds the file.
    cloud->transferFaults().release();
    ASSERT_TRUE(pumpUntil([&] { return cloud->store().contentsNamed("held.bin").size() == 1; }));
    // Taken before the resume, so equality afterwards shows that the server's count of all 300
    // bytes ended the task without another chunk.
    const auto chunksBefore = chunkRanges().size();
    queue->resumeUploadTask(task->taskID(), *session.userID());
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(chunkRanges().size(), chunksBefore);
    EXPECT_EQ(queue->finishedTaskInfos().size(), 1u);
    expectStored("held.bin", 300);
}

// Resumed in the same turn as the pause, the task hears its cancelled
// request's report only after the resume: that report is the pause's.
TEST_F(UploaderTest, ATaskResumedBeforeItsCancelledRequestReportsRunsToItsEnd) {
    // The held chunk is the last one at 300 bytes and the first of two at 524293 bytes, so a late
    // report is met both where it could end the task and where it could move it on.
    for (const std::int64_t size : {std::int64_t{300}, Uploader::kChunkSize + 5}) {
        const std::string name = "again" + std::to_string(size) + ".bin";
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
        queueUpload({request(name, size)});
        ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; })) << name;
        const auto task = onlyTask();
        ASSERT_TRUE(queue->pauseUploadTask(task->taskID()));
        ASSERT_TRUE(queue->resumeUploadTask(task->taskID(), *session.userID()));
        ASSERT_TRUE(pumpUntilIdle()) << name;
        // The first request is let go only after the file has arrived, so the upload was finished
        // by the resumed request and not by the held one.
        cloud->transferFaults().release();
        // The next round arms a hold and waits for a count of 1, so the old one must be gone
        // first.
        ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 0; })) << name;
        expectStored(name, size);
    }
    // A cancelled request's report taken for the resumed one's would have shown up as a failure.
    EXPECT_EQ(count(Uploader::kUploadFailTaskNotification), 0u);
}

TEST_F(UploaderTest, PauseStartsTheNextTaskAndDeletesGoOneAtATime) {
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    queueUpload({request("first.bin", 3 * Uploader::kChunkSize), request("second.bin", 10), request("third.bin", 20)});
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    const auto first = queue->uploadTasks()[0];
    ASSERT_TRUE(queue->pauseUploadTask(first->taskID()));
    // The paused task keeps its place in the list while the two behind it run to their end, so one
    // task is what remains.
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().size() == 1; }));
    expectStored("second.bin", 10);
    expectStored("third.bin", 20);
    EXPECT_EQ(onlyTask(), first);
    EXPECT_TRUE(first->isPaused());

    // The held request ends; the paused task is deleted here and at the server.
    cloud->transferFaults().release();
    queue->deleteUploadTask(first->taskID(), *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().empty(); }));
    // The delete has to reach the server too, which otherwise would keep the unfinished upload.
    EXPECT_FALSE(cloud->store().uploadTask(first->taskID()));
    EXPECT_EQ(count(Uploader::kUploadDeleteTaskNotification), 1u);

    // Two waiting tasks deleted before the first reply: both go.
    network->setFlags(0);
    queueUpload({request("a.bin", 10), request("b.bin", 10)});
    network->setFlags(kReachabilityFlagReachable);
    queue->beginOffLineTasksArray({folder / "a.bin", folder / "b.bin"}, *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kOffLineRegisterFinishNotification) == 1; }));
    // A registered task leaves the list when its delete is answered, so the list does not shrink
    // while this loop walks over it.
    for (const auto& task : queue->uploadTasks()) queue->deleteUploadTask(task->taskID(), *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().empty(); }));
    // One delete for "first.bin" and one for each of the two waiting tasks; a second delete that
    // was dropped while the first was open would leave 2.
    EXPECT_EQ(requestsNamed("delUploadTask"), 3u);
}

// As after a restart, where a task waits without having started: deleted
// before its resume is answered, it sends no bytes after its delete.
TEST_F(UploaderTest, ATaskDeletedWhileItsResumeIsOnItsWaySendsNothingMore) {
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Close, 10, kDroppedAndRetried);
    queueUpload({request("gone.bin", 1000)});
    ASSERT_TRUE(pumpUntil([&] { return onlyTask() && onlyTask()->isPaused() && onlyTask()->isStarted(); }));
    cloud->transferFaults().clear();
    const auto task = onlyTask();
    // Turns the interrupted task into one that waits without having started, the state in which an
    // answered resume would begin sending.
    task->setStarted(false);
    const std::size_t chunksBefore = chunkRanges().size();
    // The resume's answer is on its way before the delete goes out.
    cloud->replyHold().hold("syncUploadTaskInfo");
    queue->resumeUploadTask(task->taskID(), *session.userID());
    // The delete must come after the server has dealt with the resume, otherwise the two would not
    // cross.
    ASSERT_TRUE(pumpUntil([&] { return cloud->replyHold().holding() == 1; }));
    queue->deleteUploadTask(task->taskID(), *session.userID());
    cloud->replyHold().release();
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().empty(); }));
    // That no chunk went out can be told only when the exchanges under way have ended; the task
    // leaving the list is too early for it.
    ASSERT_TRUE(QuietNetwork::settleExchanges());
    EXPECT_EQ(chunkRanges().size(), chunksBefore);
    EXPECT_FALSE(cloud->store().uploadTask(task->taskID()));
}

TEST_F(UploaderTest, ARegisteredTaskIsOnDiskBeforeItsFirstChunkAndAPauseByTheNextTurn) {
    // The first chunk is stopped at the server before any of its bytes count, so whatever is on
    // disk now was written before that chunk was answered.
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 0);
    queueUpload({request("early.bin", Uploader::kChunkSize + 5)});
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    // Read at once without further pumping: if the process ended here, the server's task ID would
    // still be known after a restart.
    auto onDisk = archived();
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->tasks.size(), 1u);
    EXPECT_EQ(onDisk->tasks[0]->taskID(), onlyTask()->taskID());
    EXPECT_TRUE(onDisk->tasks[0]->isStarted());

    queue->pauseUploadTask(onlyTask()->taskID());
    // One turn is all the pause's save gets, so a save put off for longer fails here.
    RunLoop::main().runOnce();
    onDisk = archived();
    ASSERT_TRUE(onDisk);
    EXPECT_TRUE(onDisk->tasks[0]->isPaused());
    // The paused task remains the one the queue was working on, and the archive says so.
    EXPECT_EQ(onDisk->operationTaskID, onlyTask()->taskID());
}

TEST_F(UploaderTest, RunningTaskDeletedIsRemovedAfterItsCancelledRequestReports) {
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    queueUpload({request("gone.bin", 2 * Uploader::kChunkSize)});
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    const auto task = onlyTask();
    queue->deleteUploadTask(task->taskID(), *session.userID());
    // The mark is set at once, while the task itself stays listed until its cancelled request has
    // reported and the server has been asked to delete it.
    EXPECT_TRUE(task->isDeleted());
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().empty(); }));
    EXPECT_FALSE(cloud->store().uploadTask(task->taskID()));
    // Deleting a running task goes through the pause, so listeners hear one pause before the task
    // disappears.
    EXPECT_EQ(count(Uploader::kUploadPauseTaskNotification), 1u);
}

TEST_F(UploaderTest, RequestsWithoutNetworkWaitAsDeferredTasksAndRegisterInARow) {
    network->setFlags(0);
    const std::string photos = cloud->store().createCatalog(cloud->store().topCatalogID(), "photos").value.catalogID;
    // Photos without a folder of their own go to this catalog; the last line of the test checks
    // that it holds for a deferred one too.
    session.setPhotoCatalogID(photos);
    queueUpload({request("p.jpg", 100, TransferTypePhoto), request("d.txt", Uploader::kChunkSize + 1),
                 request("x.txt", 5)});
    EXPECT_EQ(queue->uploadTasks().size(), 3u);
    for (const auto& task : queue->uploadTasks()) EXPECT_TRUE(task->isOfflineTask());
    // Requests turned into deferred tasks count as dealt with, so the batch is closed and its end
    // posted once even though nothing was sent.
    EXPECT_TRUE(queue->uploadInfos().empty());
    EXPECT_EQ(count(Uploader::kUploadTaskFinishedNotification), 1u);
    EXPECT_EQ(requestsNamed("pcUploadFileRequest"), 0u);

    // A deferred task is deleted locally; the archive keeps the others.
    queue->deleteOfflineTask(folder / "x.txt");
    EXPECT_EQ(queue->uploadTasks().size(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return archived() && archived()->offline.size() == 2; }));
    // Neither the queueing nor the local delete may touch the network: a deferred task has no ID
    // the server could know.
    EXPECT_EQ(server.recorder().requests().size(), 0u);

    network->setFlags(kReachabilityFlagReachable);
    // Hits the first registration of the row, that of "p.jpg", because the paths are registered
    // one after the other in the order given.
    cloud->transferFaults().failNextReply(TransferFaults::kUploadRequest, TransferFaults::ReplyFault::Http500);
    queue->beginOffLineTasksArray({folder / "p.jpg", folder / "d.txt"}, *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kOffLineRegisterFinishNotification) == 1; }));
    // The first failed: it stays deferred; the row went on to the second.
    ASSERT_TRUE(queue->taskInfoFromFilePath(folder / "p.jpg"));
    EXPECT_FALSE(queue->hasRunningOffLineTask());
    // Started on its own this time, the same deferred task registers again from the request kept
    // for it.
    queue->beginOfflineTask(folder / "p.jpg", *session.userID());
    ASSERT_TRUE(pumpUntilIdle());
    expectStored("d.txt", Uploader::kChunkSize + 1);
    expectStored("p.jpg", 100);
    EXPECT_EQ(cloud->store().contentsNamed("p.jpg")[0].parentCatalogID, photos);
}

// Garbage, an error code or a failed HTTP status drops the request and closes its batch. A busy
// server or the error code 1 leaves it queued, so that a later upload() posts the same request
// again.
TEST_F(UploaderTest, RegistrationFaultsDropOrHoldTheRequestAsTheirKindSays) {
    using Fault = TransferFaults::ReplyFault;
    for (Fault fault : {Fault::Garbage, Fault::ErrorCode, Fault::Http500}) {
        cloud->transferFaults().failNextReply(TransferFaults::kUploadRequest, fault);
        queueUpload({request("dropped.bin", 10)});
        ASSERT_TRUE(pumpUntil([&] { return queue->uploadInfos().empty(); }));
        EXPECT_TRUE(queue->uploadTasks().empty());
    }
    EXPECT_EQ(count(Uploader::kUploadTaskFinishedNotification), 3u);

    // Busy and "1" are not counted: the batch waits, and the next upload posts again.
    cloud->transferFaults().failNextReply(TransferFaults::kUploadRequest, Fault::Busy);
    queueUpload({request("busy.bin", 10)});
    // Answered, not only received: the next fault must not be armed in time for it.
    ASSERT_TRUE(pumpUntil([&] { return !UIAlertView::visibleAlerts().empty(); }));
    // Three dropped requests plus this one.
    EXPECT_EQ(requestsNamed("pcUploadFileRequest"), 4u);
    cloud->transferFaults().failNextReply(TransferFaults::kUploadRequest, Fault::ErrorCode, 1);
    queue->upload();
    ASSERT_TRUE(pumpUntil([&] { return requestsNamed("pcUploadFileRequest") == 5; }));
    // The fifth request has been received but its reply may still be on the way; settling makes
    // sure the queue has seen the answer before its list is checked.
    ASSERT_TRUE(QuietNetwork::settleExchanges());
    EXPECT_EQ(queue->uploadInfos().size(), 1u);
    queue->upload();
    ASSERT_TRUE(pumpUntilIdle());
    expectStored("busy.bin", 10);
    // The counter reads 1 when no reply of an open batch has been taken, so the three dropped
    // batches and the two uncounted replies have left nothing behind in it.
    EXPECT_EQ(queue->uploadReplyCounter(), 1u);
}

TEST_F(UploaderTest, DeleteRepliesRemoveTheTaskUnlessTheServerWasBusy) {
    using Fault = TransferFaults::ReplyFault;
    // Deferring and then registering yields two tasks that have server IDs but do not run, so the
    // deletes meet no transfer.
    network->setFlags(0);
    queueUpload({request("kept.bin", 10), request("removed.bin", 10)});
    network->setFlags(kReachabilityFlagReachable);
    queue->beginOffLineTasksArray({folder / "kept.bin", folder / "removed.bin"}, *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kOffLineRegisterFinishNotification) == 1; }));
    const auto kept = queue->uploadTasks()[0];
    const auto removed = queue->uploadTasks()[1];

    cloud->transferFaults().failNextReply(TransferFaults::kDeleteUploadRequest, Fault::Busy);
    queue->deleteUploadTask(kept->taskID(), *session.userID());
    // A busy reply takes the deletion mark back, and the task can be used or deleted again.
    // Waiting for the mark matters, as the next fault must not meet this request.
    ASSERT_TRUE(pumpUntil([&] { return !kept->isDeleted(); }));
    // Even an unreadable reply ends in removal; just the busy one keeps the task.
    cloud->transferFaults().failNextReply(TransferFaults::kDeleteUploadRequest, Fault::Garbage);
    queue->deleteUploadTask(removed->taskID(), *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().size() == 1; }));
    EXPECT_EQ(onlyTask(), kept);
    EXPECT_FALSE(kept->isDeleted());
}

TEST_F(UploaderTest, ATokenTimeOutAsksForTheSignInAgain) {
    cloud->transferFaults().failNextReply(TransferFaults::kUploadRequest, TransferFaults::ReplyFault::TokenTimeout);
    queueUpload({request("late.bin", 10)});
    ASSERT_TRUE(pumpUntil([&] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->tag(), Common::kTokenTimeoutAlertTag);
    // The request stays queued, so it is not lost over the expired sign-in.
    EXPECT_EQ(queue->uploadInfos().size(), 1u);
}

TEST_F(UploaderTest, ADegradedSignInRefusesUploads) {
    for (const char* guest : {"", "1"}) {
        session.setGuestUser(std::string(guest));
        queue->addUploadInfo(request("ok.bin", 1));
        EXPECT_EQ(queue->uploadInfos().size(), 1u) << guest;
        // Emptied again so that the next guest value also starts from a queue without requests.
        queue->removeUploadInfo(folder / "ok.bin");
    }
    // A failed portal step leaves the session degraded and offline at once.
    session.setGuestUser("0");
    session.setOnline("0");
    queue->addUploadInfo(request("no.bin", 1));
    EXPECT_TRUE(queue->uploadInfos().empty());
    // The queue is empty because the add was refused, yet upload() still posts the end of the
    // batch, so a screen waiting for it is let go. Add and upload together show one alert, not
    // two.
    queue->upload();
    // Reset before the checks that can leave the test early; TearDown does not clear the online
    // value.
    session.setOnline(std::nullopt);
    EXPECT_EQ(count(Uploader::kUploadTaskFinishedNotification), 1u);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "the user learns why nothing was sent";
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->title(), Uploader::kDegradedTitle);
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->message(), Uploader::kDegradedMessage);
}

// Two uploads started one after the other before any reply, as two taps
// in one turn of the run loop: each request is registered once and sent
// once, also when both files go by one name.
TEST_F(UploaderTest, TwoUploadsStartedBeforeAnyReplyAreEachRegisteredAndSentOnce) {
    struct Case {
        std::string first, second;
    };
    // In the second pair the two requests share the cloud name "same.doc" and differ in their
    // local paths, so a reply matched by name alone could be given to the wrong request.
    for (const Case& c : {Case{"one.bin", "two.bin"}, Case{"same.doc", "same.doc"}}) {
        SCOPED_TRACE(c.first + " then " + c.second);
        server.recorder().clear();
        auto first = request(c.first, 300);
        queueUpload({first});
        // Built by hand because the local file, with the "copy-of-" prefix, must have another name
        // than the cloud copy.
        auto second = std::make_shared<UploadInfo>(*session.userID(), std::nullopt, "", nullptr, TransferTypeDocument);
        second->addUploadConent(std::make_shared<UploadContentInfo>(writeFile("copy-of-" + c.second, 300), c.second, ""));
        queueUpload({second});
        ASSERT_TRUE(pumpUntil([&] { return queue->uploadInfos().empty() && queue->uploadTasks().empty(); }));
        EXPECT_EQ(requestsNamed("pcUploadFileRequest"), 2u);
        std::set<std::string> sent;
        // Records of the first pair are still in the list during the second, so they are filtered
        // by name. The paths are collected because they tell the two files apart when the names
        // cannot.
        for (const auto& record : queue->finishedTaskInfos()) {
            if (record->saveFileName() == c.first || record->saveFileName() == "copy-of-" + c.second) {
                sent.insert(record->saveFilePath());
            }
        }
        EXPECT_EQ(sent, (std::set<std::string>{folder / c.first, folder / ("copy-of-" + c.second)}));
    }
}

// The file is a pipe whose bytes come only once the main loop has gone on
// while its digest waits for them: a digest made on the main thread holds
// the loop (and a large file the window) until it is done.
TEST_F(UploaderTest, ARegistrationsDigestIsMadeWhileTheMainLoopGoesOn) {
    const Bytes bytes = patterned(3 * 1024 * 1024 + 5);
    GatedPipe pipe(folder / "movie.mov", bytes);
    // The pipe is passed as it stands; request() would write a file in its place.
    queueUpload({requestOf(pipe.path(), "movie.mov", TransferTypeVideo)});
    // The digest has begun reading at this point, so what follows happens while it is at work.
    ASSERT_TRUE(pipe.awaitReader());
    EXPECT_TRUE(pipe.release()) << "the main loop waited for the digest";
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadInfos().empty(); }));
    const std::string digest = formats::codec::Utility::md5Encode(std::string_view(
        reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto sent = server.recorder().requests();
    // Looks for the digest of all bytes in the registration itself: one match shows that the work
    // done beside the main loop covered the whole file and was sent once.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const auto& request) {
                  return request.body.find("<pcUploadFileRequest>") != std::string::npos &&
                         request.body.find(digest) != std::string::npos;
              }),
              1);
}

// A request removed, or a deferred task deleted, while its digest is made:
// the reading stops (the pipe's reader leaves before its last byte) and no
// registration goes out. The next request's registration comes after
// whatever the first could still have sent.
TEST_F(UploaderTest, ARequestCalledOffWhileItsDigestIsMadeEndsThatWorkAndSendsNothing) {
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred task deleted" : "request removed");
        server.recorder().clear();
        // Large enough that a reader which stops when called off leaves well before the end, so
        // readerLeftEarly() can tell it from one that read everything.
        GatedPipe pipe(folder / "called-off.mov", patterned(32 * 1024 * 1024));
        if (deferred) network->setFlags(0);
        queueUpload({requestOf(pipe.path(), "called-off.mov", TransferTypeVideo)});
        // Deferred tasks make their digest when they are begun, not when they are queued, so the
        // network has to be back and the task started before the reader can appear.
        if (deferred) {
            network->setFlags(kReachabilityFlagReachable);
            queue->beginOfflineTask(pipe.path(), *session.userID());
        }
        ASSERT_TRUE(pipe.awaitReader());
        if (deferred) queue->deleteOfflineTask(pipe.path());
        else queue->removeUploadInfo(pipe.path());
        ASSERT_TRUE(pipe.release());
        EXPECT_TRUE(pipe.readerLeftEarly());
        queueUpload({request(deferred ? "after-deferred.bin" : "after.bin", 10)});
        ASSERT_TRUE(pumpUntilIdle());
        // The one registration is that of the small file queued afterwards.
        EXPECT_EQ(requestsNamed("pcUploadFileRequest"), 1u);
        // A task called off while registering must also clear the mark of a running deferred task,
        // which would otherwise look busy for good.
        EXPECT_FALSE(queue->hasRunningOffLineTask());
    }
}

// Reloaded after a deferred task's registration, which leaves the queue
// listening for registration replies, it hears none of another queue's: a
// reply naming a request of its own is not its answer.
TEST_F(UploaderTest, AReloadedQueueTakesNoOtherQueuesRegistrationReply) {
    network->setFlags(0);
    queueUpload({request("deferred.bin", 10)});
    network->setFlags(kReachabilityFlagReachable);
    queue->beginOfflineTask(folder / "deferred.bin", *session.userID());
    ASSERT_TRUE(pumpUntilIdle());
    queue->reloadUploadData();
    // Queued but not uploaded, with the same cloud name and size as the other queue's request, so
    // a reply to that one would fit it.
    queue->addUploadInfo(request("same.bin", 20));

    std::filesystem::create_directories(folder / "other");
    auto other = std::make_shared<Uploader>();
    other->addUploadInfo(requestOf(writeFile("other/same.bin", 20), "same.bin"));
    other->upload();
    ASSERT_TRUE(pumpUntil([&] { return other->uploadInfos().empty() && other->uploadTasks().empty(); }));
    // Had the reply been taken, this queue would show a task, have lost its waiting request or
    // have a counter past 1.
    EXPECT_TRUE(queue->uploadTasks().empty());
    EXPECT_EQ(queue->uploadInfos().size(), 1u);
    EXPECT_EQ(queue->uploadReplyCounter(), 1u);
}

// Files made only to be uploaded go with their upload: completed (sent or
// held by the server at once; a movie's thumbnail stays, the folder list
// shows it for the uploaded video), removed as a request, a task or a
// deferred task (the thumbnail with it), or dropped with a failed
// registration. A file that is no such copy stays whatever its upload does.
TEST_F(UploaderTest, AnUploadCopyGoesWhenItsUploadCompletesOrIsRemoved) {
    // Announces the file and its thumbnail to UploadCopies before either is written. That entry is
    // what marks a file as a copy to be removed; "own.doc" is made without it and stays.
    const auto copy = [&](const std::string& name, std::int64_t size) {
        const std::string thumbnail = folder / (name + ".png");
        EXPECT_TRUE(UploadCopies::shared().willMake(folder / name, thumbnail));
        std::ofstream(thumbnail) << "thumbnail";
        return request(name, size);
    };
    const auto exists = [&](const std::string& name) { return std::filesystem::exists(folder / name); };

    // Same 700 bytes as "held.mov", so that copy completes at registration while "sent.mov" goes
    // out in two chunks; both ways of completing must remove the file.
    cloud->store().addContent(cloud->store().topCatalogID(), "held-before.bin", patterned(700));
    queueUpload({copy("sent.mov", Uploader::kChunkSize + 1), copy("held.mov", 700), request("own.doc", 30)});
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_FALSE(exists("sent.mov"));
    EXPECT_FALSE(exists("held.mov"));
    EXPECT_TRUE(exists("sent.mov.png") && exists("held.mov.png"));
    EXPECT_TRUE(exists("own.doc"));

    queue->addUploadInfo(copy("waiting.mov", 10));
    queue->removeUploadInfo(folder / "waiting.mov");
    EXPECT_FALSE(exists("waiting.mov") || exists("waiting.mov.png"));

    cloud->transferFaults().failNextReply(TransferFaults::kUploadRequest, TransferFaults::ReplyFault::ErrorCode);
    queueUpload({copy("refused.mov", 10)});
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadInfos().empty(); }));
    EXPECT_FALSE(exists("refused.mov") || exists("refused.mov.png"));

    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    queueUpload({copy("deleted.mov", 1000)});
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    queue->deleteUploadTask(onlyTask()->taskID(), *session.userID());
    // Deleting a running upload leaves its file until the cancelled request has ended, because the
    // request may still read from it.
    EXPECT_TRUE(exists("deleted.mov")) << "its bytes are still being read";
    cloud->transferFaults().release();
    ASSERT_TRUE(pumpUntil([&] { return queue->uploadTasks().empty(); }));
    EXPECT_FALSE(exists("deleted.mov") || exists("deleted.mov.png"));

    network->setFlags(0);
    queueUpload({copy("deferred.mov", 10), request("own-deferred.doc", 10)});
    queue->deleteOfflineTask(folder / "deferred.mov");
    queue->deleteOfflineTask(folder / "own-deferred.doc");
    // Checked without pumping: deleting a deferred task is local work, and its files go in the
    // same call.
    EXPECT_FALSE(exists("deferred.mov") || exists("deferred.mov.png"));
    EXPECT_TRUE(exists("own-deferred.doc"));
}

// A file gone from under its upload (removed by hand): its request is not
// registered, as the cloud would then hold an empty file, and an alert
// says why; a task, read back or deferred, fails for good with the reason
// for its row. Nothing of either is sent.
TEST_F(UploaderTest, AFileGoneFromUnderItsUploadIsNeverSentAndSaysSo) {
    auto refused = request("refused.doc", 100);
    std::filesystem::remove(folder / "refused.doc");
    queueUpload({refused});
    // No pumping is needed, as the file is found missing before any request goes out. The batch
    // still ends with its notification.
    EXPECT_EQ(count(Uploader::kUploadTaskFinishedNotification), 1u);
    EXPECT_TRUE(queue->uploadInfos().empty());
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts().front()->message(), Uploader::kFileGoneMessage);

    // The archive is composed by hand to get two states at once: a registered task with the ID
    // "t1", and a deferred one without an ID whose original request is stored under its path, from
    // which it would be registered.
    UploaderArchive::Contents contents;
    const std::string readBack = writeFile("read-back.doc", 100);
    contents.tasks.push_back(
        std::make_shared<UploadTask>(readBack, "read-back.doc", 100, "t1", cloud->uploadUrl(), 0, nullptr, TransferTypeDocument));
    const std::string deferred = writeFile("deferred.doc", 100);
    auto waiting = std::make_shared<UploadTask>(deferred, "deferred.doc", 100, "", "", 0, nullptr, TransferTypeDocument);
    waiting->setOfflineTask(true);
    contents.tasks.push_back(waiting);
    contents.offline[deferred] = request("deferred.doc", 100);
    ASSERT_TRUE(TransferQueueArchive(Uploader::kArchiveSuffix, [&] { return UploaderArchive::encode(contents.view()); }).write());
    queue->reloadUploadData();
    // Removed after the reload, so the loss is noticed when the tasks are started and not while
    // the archive is read.
    std::filesystem::remove(readBack);
    std::filesystem::remove(deferred);
    queue->resumeUploadTask("t1", *session.userID());
    queue->beginOfflineTask(deferred, *session.userID());
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(queue->uploadTasks().begin(), queue->uploadTasks().end(),
                           [](const auto& task) { return task->isFailed(); });
    }));
    for (const auto& task : queue->uploadTasks()) {
        // Both tasks end as started and failed with a stored reason, which sets them apart from
        // tasks that wait or were paused.
        EXPECT_TRUE(task->isStarted()) << task->fileName();
        EXPECT_EQ(task->failure(), UploadTask::Failure::FileGone) << task->fileName();
    }
    EXPECT_EQ(requestsNamed("pcUploadFileRequest"), 0u);
    EXPECT_TRUE(chunkRanges().empty());
}

// Each chunk's request reports 0 to 1 of itself; the speed is the bytes
// that went between two reports of one task, over the time between them.
TEST_F(UploaderTest, TheSpeedIsTheBytesSentBetweenTwoReportsOfOneTask) {
    const std::int64_t size = 2 * Uploader::kChunkSize + 1000;
    UploaderArchive::Contents contents;
    // Two tasks of 1049576 bytes, two full chunks and a last one of 1000 bytes, so that the count
    // can be seen to start anew when the reporting task changes.
    for (const char* id : {"big", "other"}) {
        auto task = std::make_shared<UploadTask>(writeFile(std::string(id) + ".bin", size), id, size, id, "", 0, nullptr,
                                                 TransferTypeDocument);
        task->setMultiChunkTask(true);
        contents.tasks.push_back(task);
    }
    ASSERT_TRUE(TransferQueueArchive(Uploader::kArchiveSuffix, [&] { return UploaderArchive::encode(contents.view()); }).write());
    queue->reloadUploadData();
    const auto clock = ManualClock::install();
    // Puts the system clock back when the test is left, also by a failing ASSERT, so later tests
    // do not run on a clock that stands still.
    struct SystemClockAfterwards {
        ~SystemClockAfterwards() { Clock::install(nullptr); }
    } systemClockAfterwards;
    // One step: the task's position before the report, the time that passes, the share of the
    // chunk reported, and the speed the queue must show afterwards.
    struct Report {
        const char* task;
        double secondsLater;
        std::int64_t beginBytes;
        bool lastChunk;
        float progress;
        float speed;
    };
    // Position is beginBytes plus progress times the chunk's length. The second row moves from
    // 524288 to 1048576 in 0.5 s, so 1048576 bytes per second; the third adds 0.5 * 1000 = 500
    // bytes in 0.25 s, so 2000. The first row of "other" has nothing to compare with and keeps
    // 2000. Its next row falls back from 524288 to 262144, and instead of a negative speed the
    // last one is halved to 1000.
    const Report reports[] = {
        {"big", 0, 0, false, 1.0f, 0},                           // the first report only starts the count
        {"big", 0.5, Uploader::kChunkSize, false, 1.0f, 2.0f * Uploader::kChunkSize},       // the second chunk went in half a second
        {"big", 0.25, 2 * Uploader::kChunkSize, true, 0.5f, 2000},             // half of the last 1000 bytes
        {"big", 0.25, 2 * Uploader::kChunkSize, true, 1.0f, 2000},
        {"other", 1, 0, false, 1.0f, 2000},                      // another task starts its own count
        {"other", 0.5, 0, false, 0.5f, 1000},                    // sent again from its start: half the last speed
    };
    for (const Report& report : reports) {
        SCOPED_TRACE(std::string(report.task) + " at " + std::to_string(report.progress));
        UploadTask& task = *queue->taskInfoFromTaskID(report.task);
        task.setBeginBytes(report.beginBytes);
        // Decides what the progress is a share of: the 1000 bytes left in the file for the last
        // chunk, a full chunk otherwise.
        task.setMultiChunkFinished(report.lastChunk);
        clock->advanceSeconds(report.secondsLater);
        // The notification count before the call lets the wait end on this report's notification
        // and not on an earlier one.
        const std::size_t before = count(Uploader::kUploadProgressNotification);
        queue->fileProgress(report.task, report.progress);
        ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kUploadProgressNotification) > before; }));
        EXPECT_FLOAT_EQ(queue->uploadingSpeed(), report.speed);
    }
}

TEST_F(UploaderTest, ArchiveReadBackKeepsWorkAndSetsADamagedFileAside) {
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Close, 1000, kDroppedAndRetried);
    queueUpload({request("kept.bin", 2 * Uploader::kChunkSize)});
    ASSERT_TRUE(pumpUntil([&] { return count(Uploader::kUploadFailTaskNotification) == 1; }));
    cloud->transferFaults().clear();
    // Waits for the pause to be on disk, since the second queue knows nothing but the archive.
    ASSERT_TRUE(pumpUntil([&] { return archived() && archived()->tasks.size() == 1 && archived()->tasks[0]->isPaused(); }));

    // A second queue reading the same archive stands in for the program after a restart.
    auto later = std::make_shared<Uploader>();
    later->reloadUploadData();
    ASSERT_EQ(later->uploadTasks().size(), 1u);
    EXPECT_FALSE(later->uploadTasks()[0]->isFirstStart());
    // A started task read back waits for a resume.
    later->beginNextUnstartTask();
    EXPECT_EQ(requestsNamed("syncUploadTaskInfo"), 0u);
    later->resumeUploadTask(later->uploadTasks()[0]->taskID(), *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return later->uploadTasks().empty(); }));
    expectStored("kept.bin", 2 * Uploader::kChunkSize);

    const std::string path = *TransferQueueArchive(Uploader::kArchiveSuffix, [] { return Dict::make(); }).path();
    std::ofstream(path, std::ios::trunc) << "not an archive";
    // An unreadable archive makes the read fail, and the file is moved to a ".damaged" name, so
    // the next save does not overwrite what may still be of use.
    EXPECT_FALSE(later->resumeTaskInfo());
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    // The archive belongs to a user; with nobody signed in there is no place to save to and the
    // call reports it.
    session.setUserID(std::nullopt);
    EXPECT_FALSE(later->saveTaskInfo());
}

TEST_F(UploaderTest, ARestartPostsAgainOnlyTheRequestsThatGotNothing) {
    // Killed with the batch open: "done.bin" had finished at once, "lost.bin"
    // and the backup's "photo.jpg" had no answer yet. The backup queues its
    // photo again itself when it starts.
    auto backup = request("photo.jpg", 30, TransferTypePhoto);
    backup->setIsBackUpTask(true);
    UploaderArchive::Contents contents;
    // All three were still listed as open when the archive was written; what sets "done.bin" apart
    // is the finished record with its path, and what sets the photo apart is its backup flag.
    contents.uploadInfos = {request("done.bin", 10), request("lost.bin", 20), backup};
    contents.finished = {std::make_shared<UploadFinishedTask>("done.bin", "上传完成于2026-01-01 00:00:00",
                                                              "2026-01-01 00:00:00", nullptr, folder / "done.bin",
                                                              TransferTypeDocument)};
    // One answer of three had come, which puts the counter one past the 1 of a batch without
    // answers.
    contents.counter = 2;
    ASSERT_TRUE(TransferQueueArchive(Uploader::kArchiveSuffix, [&] { return UploaderArchive::encode(contents.view()); }).write());

    auto later = std::make_shared<Uploader>();
    later->reloadUploadData();
    later->repostPendingRequests();
    // Two finished records: the one read back for "done.bin" and the new one for "lost.bin".
    ASSERT_TRUE(pumpUntil([&] { return later->uploadInfos().empty() && later->finishedTaskCount() == 2; }));
    EXPECT_EQ(requestsNamed("pcUploadFileRequest"), 1u);
    expectStored("lost.bin", 20);
    // The cloud here never received this file, so finding it stored would mean it had been posted
    // again.
    EXPECT_TRUE(cloud->store().contentsNamed("done.bin").empty());
    EXPECT_TRUE(cloud->store().contentsNamed("photo.jpg").empty());
}

// The session above the queue hears of the user's own uploads, queued and
// deleted while running, and of the library photos and saved pictures
// uploaded.
TEST_F(UploaderTest, TheSessionHearsOfTheUsersUploadsAndOfUploadedPhotos) {
    const auto fileName = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    // Keeps repeats but not order: both requests must be heard as queued, while the order in which
    // the two photos are reported is left open.
    std::multiset<std::string> heard;
    // Returns the hooks that were in place, which are put back at the end because these callbacks
    // refer to locals of the test.
    const auto before = TransferSessionHooks::install({
        .userTransferQueued = [&] { heard.insert("queued"); },
        .userTransferStopped = [&] { heard.insert("stopped"); },
        .photoUploaded =
            [&](const std::string& contentID, const std::string& photoURL, const std::string& localPath) {
                // A library photo is reported after its content is stored, so the ID given to the
                // hook must already lead to it in the cloud.
                const bool stored = cloud->store().content(contentID).has_value();
                heard.insert("photo " + photoURL + " " + fileName(localPath) + (stored ? "" : " not stored"));
            },
        .savedPictureUploaded =
            // Told at the registration's reply, before the file is sent.
            [&](const std::string& contentID, const std::string& localPath) {
                heard.insert("saved " + fileName(localPath) + (contentID.empty() ? " without an id" : ""));
            },
    });
    auto photo = request("photo.jpg", 10, TransferTypePhoto);
    // The library address travels with the request and comes back in the hook beside the path of
    // the local file.
    photo->setUploadInfoSystemPhotosPath("assets-library://asset/1.JPG");
    auto saved = request("saved.jpg", 10, TransferTypePhoto);
    // Sends the report to the saved-picture hook in place of the library-photo one, though the
    // transfer type is the same.
    saved->setIsSpecialTask(true);
    queueUpload({photo, saved});
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskInfos().size() == 2; }));
    EXPECT_EQ(heard, (std::multiset<std::string>{"queued", "queued", "photo assets-library://asset/1.JPG photo.jpg",
                                                 "saved saved.jpg"}));

    heard.clear();
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    queueUpload({request("held.bin", Uploader::kChunkSize + 1)});
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    queue->deleteUploadTask(onlyTask()->taskID(), *session.userID());
    // The stop is heard within the delete call itself, before the server answers and before the
    // held request ends.
    EXPECT_EQ(heard, (std::multiset<std::string>{"queued", "stopped"}));
    cloud->transferFaults().release();
    EXPECT_TRUE(pumpUntilIdle());
    TransferSessionHooks::install(before);
}

}  // namespace

// Builds a small folder tree, a root with one listed folder, and lets the queue's hooks add
// uploaded files to it. The tree object is shared by the process, so it is emptied again at the
// end.
TEST_F(UploaderTest, TheSharedQueuesHooksPutAnUploadIntoTheCachedFolderTree) {
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    const std::string top = cloud->store().topCatalogID();
    auto root = std::make_shared<CloudFoldModel>();
    const Dict rootKeys{{"FoldID", "root"}, {"FoldPath", "/root"}, {"FoldName", "root"}};
    root->initWithDic(&rootKeys);
    auto listed = std::make_shared<CloudFoldModel>();
    // The folder's path ends in the cloud's ID of the top catalog, the same ID the requests name
    // as their parent; that is how an upload finds its folder in the tree.
    const Dict listedKeys{{"FoldID", top}, {"FoldPath", "/root/" + top}, {"FoldName", "top"}};
    listed->initWithDic(&listedKeys);
    root->subFoldArray().push_back(listed);
    tree.setDropBox(root);
    queue->setHooks(FolderTreeUploads::hooks());

    // Exists in the cloud but not in the tree, so an upload into it has to succeed without leaving
    // an entry.
    const std::string elsewhere = cloud->store().createCatalog(top, "不在树中").value.catalogID;
    cloud->store().addContent(elsewhere, "held.bin", patterned(700));
    // Sent in chunks, completed at once (the server holds it), and into a folder the tree does not hold.
    queueUpload({request("sent.bin", Uploader::kChunkSize + 1, TransferTypeDocument, top),
                 request("held.bin", 700, TransferTypeDocument, top),
                 request("outside.bin", 10, TransferTypeDocument, elsewhere)});
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskInfos().size() == 3; }));

    std::map<std::string, std::pair<std::string, std::string>> files;
    for (const auto& file : listed->subFileArray()) {
        files[file->fileWebNameString()] = {file->fileSizeString(), file->filePathString()};
        // The entry must carry the ID the cloud gave the new file, not that of the older copy in
        // the other folder, whose content "held.bin" shares.
        EXPECT_EQ(cloud->store().content(file->fileIDString())->contentName, file->fileWebNameString());
        // Paths in the tree are made of IDs, so the file's path is its folder's path and its own
        // ID, not its name.
        EXPECT_EQ(file->filePathString(), "/root/" + top + "/" + file->fileIDString());
    }
    // "outside.bin" was uploaded as well, but its folder is not in the tree and it must not end up
    // in another one.
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files["sent.bin"].first, std::to_string(Uploader::kChunkSize + 1));
    EXPECT_EQ(files["held.bin"].first, "700");
    EXPECT_TRUE(tree.getFoldModelByFoldPath("/root/" + top)->subFoldArray().empty()) << "nothing else changed";
    tree.setDropBox(nullptr);
}
