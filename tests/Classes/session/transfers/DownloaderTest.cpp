/*
 * Runs a Downloader against a cloud server on the loopback interface and follows a file from
 * request to finished entry. addDownloadInfo records a request, download asks for addresses,
 * handleResponse turns replies into tasks, and one task at a time fills a partial file that
 * becomes the target when complete. Changes go to the archive of the signed-in user, from which
 * reloadDownloadData restores the queue. Transfers advance with the main run loop, so tests pump
 * it until a state is reached. Session, paths and notification center are shared by the process,
 * so tests put them back.
 */
#include "Classes/session/transfers/Downloader.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/session/transfers/TransferType.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/file_limit/FileSizeLimit.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Signs a user in under a fresh data folder, loads an empty queue and watches its notifications;
// the loopback server comes from the base class.
class DownloaderTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    FileManager& files = FileManager::defaultManager();
    std::shared_ptr<Downloader> queue;
    std::vector<std::string> posted;
    // The highest count of running tasks seen at a Download notification; a value above 1 would
    // mean two transfers at once.
    std::size_t mostRunning = 0;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        // The data folder and the user go first, because the archive path is built from both and
        // reloadDownloadData reads it.
        Paths::setDataDirectory(folder / "data");
        session.setUserID(user());
        queue = std::make_shared<Downloader>(nullptr);
        queue->reloadDownloadData();
        // No single name is asked for, so the handler itself picks out the names that begin with
        // Download.
        NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const Notification& note) {
            if (note.name.rfind("Download", 0) != 0) return;
            posted.push_back(note.name);
            std::size_t running = 0;
            for (const auto& task : queue->downloadTaskInfos()) running += task->isRunning() ? 1 : 0;
            mostRunning = std::max(mostRunning, running);
        });
    }
    void TearDown() override {
        // Comes before queue.reset, since the observer reads queue and would meet a null pointer.
        NotificationCenter::defaultCenter().removeObserver(this);
        queue.reset();
        session.setUserID(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }

    std::string user() { return cloud->account().mobileNumber(); }
    std::string documents(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }
    std::string archivePath() { return documents(user() + ".downloader"); }
    std::string seed(const std::string& name, const Bytes& bytes) {
        return cloud->store().addContent(cloud->store().topCatalogID(), name, bytes).value.contentID;
    }
    std::shared_ptr<DownloaderInfo> request(const std::string& contentID, const std::string& name, std::size_t size,
                                            std::int32_t type = TransferTypeDocument) {
        return std::make_shared<DownloaderInfo>(documents(name), user(), contentID, static_cast<std::int64_t>(size),
                                                UIImageRef(), type);
    }
    // The file seeded in the cloud and its request added; its content id.
    std::string add(const std::string& name, const Bytes& bytes, std::int32_t type = TransferTypeDocument) {
        const std::string id = seed(name, bytes);
        EXPECT_TRUE(queue->addDownloadInfo(request(id, name, bytes.size(), type)));
        return id;
    }
    std::string queueOne(const std::string& name, const Bytes& bytes, std::int32_t type = TransferTypeDocument) {
        const std::string id = add(name, bytes, type);
        queue->download();
        return id;
    }
    std::size_t count(const std::string& name) const { return std::count(posted.begin(), posted.end(), name); }
    // The partial file is the target name plus _temp; a missing one counts as 0 bytes, so waiting
    // for more than 0 covers both.
    std::uint64_t temporarySize(const std::string& name) { return files.fileSize(documents(name) + "_temp").value_or(0); }
    // The archive with its journal, as the next start reads it.
    DictRef archived() { return TransferQueueArchive(Downloader::kArchiveSuffix, [] { return Dict::make(); }).read(); }
    // A missing archive, a missing key and an empty list all give 0.
    std::size_t archivedCount(const char* key) {
        const DictRef root = archived();
        return root && root->get(key).array() ? root->get(key).array()->size() : 0;
    }
};

// Downloads two files in one batch: one notification for the whole batch, two for each per-task
// kind, and the reply counter back at 1.
TEST_F(DownloaderTest, FilesArriveByteIdenticalOneAtATimeNewestFinishedFirst) {
    const Bytes first = patterned(700'000);
    const Bytes second = patterned(300'000);
    add("a.bin", first);
    add("b.mp3", second, TransferTypeMusic);
    queue->download();
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskCount() == 2; }));

    EXPECT_EQ(files.contentsAtPath(documents("a.bin")), first);
    EXPECT_EQ(files.contentsAtPath(documents("b.mp3")), second);
    EXPECT_FALSE(files.fileExists(documents("a.bin_temp")) || files.fileExists(documents("b.mp3_temp")));
    EXPECT_EQ(queue->taskCount(), 0u);
    EXPECT_TRUE(queue->downloadInfos().empty());
    EXPECT_EQ(queue->downloadReplyCounter(), 1u);
    EXPECT_EQ(count(Downloader::kDownloadTaskFinishedNotification), 1u);
    EXPECT_EQ(count(Downloader::kDownloadStartTaskNotification), 2u);
    EXPECT_EQ(count(Downloader::kDownloadSingleFinishedNotification), 2u);
    EXPECT_EQ(mostRunning, 1u);
    const auto& newest = *queue->finishedTaskInfos().front();
    const auto& oldest = *queue->finishedTaskInfos().back();
    EXPECT_NE(newest.saveFileName(), oldest.saveFileName());
    EXPECT_EQ(newest.status(), "下载完成于" + newest.completionTime());
    EXPECT_TRUE(std::regex_match(newest.completionTime(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    ASSERT_TRUE(pumpUntil([&] { return archivedCount(Downloader::kFinishedTaskInfosKey) == 2; }));
    EXPECT_EQ(archivedCount(Downloader::kDownloadTaskInfosKey), 0u);
}

// Two files asked for one after the other before any reply (two taps in
// one turn of the run loop): each is asked for once and becomes one task,
// whichever reply the server sends first.
TEST_F(DownloaderTest, TwoDownloadsAskedBeforeAnyReplyBothArriveWhicheverReplyComesFirst) {
    // Both orders are run, since the reply that comes first must find its own request by content
    // id and not by position.
    for (const bool firstAnsweredFirst : {true, false}) {
        SCOPED_TRACE(firstAnsweredFirst ? "first answered first" : "second answered first");
        const Bytes first = patterned(3'000);
        const Bytes second = patterned(5'000);
        const std::string a = seed("first.bin", first);
        const std::string b = seed("second.bin", second);
        const auto reply = [](const std::string& id) { return "contentID=" + id + "&amp;"; };
        auto& hold = cloud->replyHold();
        // Holds back the reply for the file that should be answered second: b when the first is
        // answered first, otherwise a.
        hold.hold("downloadRequest", reply(firstAnsweredFirst ? b : a));
        ASSERT_TRUE(queue->addDownloadInfo(request(a, "first.bin", first.size())));
        queue->download();
        ASSERT_TRUE(queue->addDownloadInfo(request(b, "second.bin", second.size())));
        queue->download();

        const std::string answered = firstAnsweredFirst ? a : b;
        // Waits for both facts: one file already has its task while the other reply is ready but
        // held, so the release decides the order.
        ASSERT_TRUE(pumpUntil([&] { return queue->taskFromContentID(answered) && hold.holding() == 1; }));
        hold.release();
        ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskCount() == 2; }));
        EXPECT_EQ(files.contentsAtPath(documents("first.bin")), first);
        EXPECT_EQ(files.contentsAtPath(documents("second.bin")), second);
        const auto requests = server.recorder().requests();
        for (const std::string& id : {a, b}) {
            // The body must name the operation and hold the id as a whole element text; the angle
            // brackets keep C1 from matching C10.
            const auto asked = std::count_if(requests.begin(), requests.end(), [&](const auto& sent) {
                return sent.body.find("<downloadRequest>") != std::string::npos &&
                       sent.body.find(">" + id + "<") != std::string::npos;
            });
            EXPECT_EQ(asked, 1) << id;
        }
        EXPECT_EQ(count(Downloader::kDownloadStartTaskNotification), 2u);
        EXPECT_EQ(queue->taskCount(), 0u);
        EXPECT_TRUE(queue->downloadInfos().empty());
        // Empties the finished list and the noted names, so the second round's counts of 2 start
        // from zero.
        queue->clearDownloadRecord();
        posted.clear();
    }
}

TEST_F(DownloaderTest, ADroppedConnectionFailsTheTaskAndAResumeContinuesFromTheBytesOnDisk) {
    const Bytes contents = patterned(1'000'000);
    cloud->transferFaults().dropDownloadsAfter(400'000);
    const std::string id = queueOne("big.bin", contents);
    // State numbers as these tests meet them: 1 running, 2 waiting, 3 failed, and 0 for an id with
    // no task or a finished one.
    ASSERT_TRUE(pumpUntil([&] { return queue->contentStaticOfContentID(id) == 3; }));
    EXPECT_EQ(count(Downloader::kDownloadFailTaskNotification), 1u);
    // What counts is the size really on disk, not the 400,000 of the fault. Were it 400,000, the
    // resumed request would carry bytes=400000- and bring the remaining 600,000.
    const auto kept = temporarySize("big.bin");
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, contents.size());
    ASSERT_TRUE(pumpUntil([&] { return archived() && archived()->get("DownloadTaskInfos").array()->size() == 1; }));

    cloud->transferFaults().dropDownloadsAfter(std::nullopt);
    queue->resumeDownloadTask(id);
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskCount() == 1; }));
    EXPECT_EQ(files.contentsAtPath(documents("big.bin")), contents);
    EXPECT_EQ(count(Downloader::kDownloadResumeTaskNotification), 1u);
    const auto requests = requestsTo(CloudService::kDownloadPrefix);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(kept) + "-");
}

// No room for the files (a write past the process's file-size limit fails
// as on a full disk): each download stops and its task says why (the row's
// text), the log says it once; the partial files stay, and a resume once
// there is room finishes from there.
TEST_F(DownloaderTest, AFullDiskStopsTheDownloadsSayingSoOnceAndAResumeFinishesThem) {
    const Bytes contents = patterned(400'000);
    const std::string first = seed("big.bin", contents);
    const std::string second = seed("next.bin", contents);
    std::string log;
    {
        // Lives only in this block: the resume below needs room again.
        FileSizeLimit full(100'000);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(queue->addDownloadInfo(request(first, "big.bin", contents.size())));
        ASSERT_TRUE(queue->addDownloadInfo(request(second, "next.bin", contents.size())));
        queue->download();
        const bool failed = pumpUntil([&] {
            return queue->contentStaticOfContentID(first) == 3 && queue->contentStaticOfContentID(second) == 3;
        });
        log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(failed);
    }
    std::size_t said = 0;
    for (auto at = log.find("the disk is full"); at != std::string::npos; at = log.find("the disk is full", at + 1)) ++said;
    // Two downloads fail but the message appears once; each task carries the reason itself.
    EXPECT_EQ(said, 1u) << log;
    for (const std::string& id : {first, second}) {
        EXPECT_EQ(queue->taskFromContentID(id)->failure(), DownloadTask::Failure::OutOfSpace);
    }
    const auto kept = temporarySize("big.bin");
    EXPECT_GT(kept, 0u);
    // No file can grow past the limit, so the partial one holds at most 100,000 of its 400,000
    // bytes.
    EXPECT_LE(kept, 100'000u);

    queue->resumeDownloadTask(first);
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskCount() == 1; }));
    EXPECT_EQ(files.contentsAtPath(documents("big.bin")), contents);
    const auto requests = requestsTo(CloudService::kDownloadPrefix + first);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(kept) + "-");
}

// Compares two ways to stop the running task with another one waiting: an automatic pause leaves
// the queue idle, deleting hands over to the next.
TEST_F(DownloaderTest, AnAutoPauseStartsNothingWhileAUserDeleteOfTheRunningTaskStartsTheNext) {
    const Bytes large = patterned(600'000);
    const Bytes small = patterned(1'000);
    // Stalls a after 100,000 of its 600,000 bytes, so it stays running as long as the test needs;
    // the 1,000 bytes of b pass below that mark.
    cloud->holdDownloadsAfter(100'000);
    const std::string a = queueOne("held.bin", large);
    ASSERT_TRUE(pumpUntil([&] { return temporarySize("held.bin") > 0; }));
    const std::string b = queueOne("next.txt", small);
    // Waits until b's reply is handled: its request is gone and its task stands behind a.
    ASSERT_TRUE(pumpUntil([&] { return queue->taskFromContentID(b) != nullptr && queue->downloadInfos().empty(); }));

    queue->autoPauseDownloadTask(a);
    ASSERT_TRUE(pumpUntil([&] { return count(Downloader::kDownloadPauseTaskNotification) == 1; }));
    // The mark is cleared by the time the pause is announced.
    EXPECT_FALSE(queue->taskFromContentID(a)->isAutoPaused());
    EXPECT_EQ(queue->contentStaticOfContentID(b), 2);
    EXPECT_FALSE(queue->hasRunningTask());

    queue->resumeDownloadTask(a);
    ASSERT_TRUE(pumpUntil([&] { return count(Downloader::kDownloadResumeTaskNotification) == 1; }));
    EXPECT_EQ(queue->contentStaticOfContentID(a), 1);
    queue->deleteDownloadTask(a);
    // Deletion has two steps: the task is marked at once and stays in the queue while its transfer
    // stops; then it is removed and b starts.
    ASSERT_TRUE(queue->taskFromContentID(a));
    EXPECT_TRUE(queue->taskFromContentID(a)->isDeleted());
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskCount() == 1; }));
    EXPECT_FALSE(queue->taskFromContentID(a));
    EXPECT_EQ(count(Downloader::kDownloadDeleteTaskNotification), 1u);
    EXPECT_EQ(files.contentsAtPath(documents("next.txt")), small);
    EXPECT_FALSE(files.fileExists(documents("held.bin")));
}

TEST_F(DownloaderTest, TaskStatesAndAFinishedPhotoThatRunsUntilRemoved) {
    EXPECT_EQ(queue->contentStaticOfContentID("none"), 0);
    const std::string photo = queueOne("p.jpg", patterned(50), TransferTypePhoto);
    ASSERT_TRUE(pumpUntil([&] { return count(Downloader::kDownloadSingleFinishedNotification) == 1; }));
    // The state of a finished task is 0, though hasRunningTask still counts it, and that keeps the
    // next task from starting.
    EXPECT_EQ(queue->contentStaticOfContentID(photo), 0);
    EXPECT_TRUE(queue->hasRunningTask());
    EXPECT_TRUE(queue->taskFromContentID(photo)->isFinished());

    cloud->holdDownloadsAfter(40'000);
    const std::string doc = queueOne("d.bin", patterned(100'000));
    ASSERT_TRUE(pumpUntil([&] { return queue->taskFromContentID(doc) && queue->downloadInfos().empty(); }));
    queue->beginNextUnstartTask();
    EXPECT_EQ(queue->contentStaticOfContentID(doc), 2) << "the finished photo still counts as running";

    queue->removeDownloadTask(queue->taskFromContentID(photo));
    queue->beginNextUnstartTask();
    EXPECT_EQ(queue->contentStaticOfContentID(doc), 1);
    ASSERT_TRUE(pumpUntil([&] { return temporarySize("d.bin") > 0; }));
    // Set before the release: the transfer held at 40,000 bytes goes on to 50,000 and breaks
    // there, so it fails instead of finishing its 100,000.
    cloud->transferFaults().dropDownloadsAfter(50'000);
    cloud->releaseDownloads();
    ASSERT_TRUE(pumpUntil([&] { return queue->contentStaticOfContentID(doc) == 3; }));
}

TEST_F(DownloaderTest, ProgressOfAResumedTaskCoversWhatWasMissing) {
    // No bytes arrive, so the progress seen is what the test reports through fileProgress.
    cloud->holdDownloadsAfter(0);
    const std::string id = queueOne("r.bin", patterned(10'000));
    ASSERT_TRUE(pumpUntil([&] { return queue->hasRunningTask(); }));
    const auto task = queue->taskFromContentID(id);
    task->setProgressed(0.4f);
    task->setResumed(true);
    // Progress of a resumed transfer covers only the missing part. With 0.4 done before, 0.5 of
    // the remaining 0.6 is 0.3, which gives 0.7.
    queue->fileProgress(id, 0.5f);
    ASSERT_TRUE(pumpUntil([&] { return task->progressed() > 0.5f; }));
    EXPECT_FLOAT_EQ(task->progressed(), 0.7f);
    EXPECT_TRUE(task->isResumed());
    queue->fileProgress(id, 1.0f);
    ASSERT_TRUE(pumpUntil([&] { return !task->isResumed(); }));
    EXPECT_FLOAT_EQ(task->progressed(), 1.0f);
    EXPECT_FALSE(task->isResumed());
    EXPECT_GE(queue->downLoadSpeed(), 0.f);
}

// No change waits for another turn of the run loop: a program that ends as
// soon as its download is done (the printed run) leaves it finished on disk,
// and one killed while it runs leaves it started, read back paused.
TEST_F(DownloaderTest, EveryChangeIsOnDiskWhenItsCallReturns) {
    const std::string id = seed("w.bin", patterned(10));
    ASSERT_TRUE(queue->addDownloadInfo(request(id, "w.bin", 10)));
    // Checked without pumping the run loop in between, so the write must have happened inside
    // addDownloadInfo.
    EXPECT_EQ(archivedCount(Downloader::kDownloadInfosKey), 1u);

    cloud->holdDownloadsAfter(0);
    queue->download();
    ASSERT_TRUE(pumpUntil([&] { return queue->hasRunningTask(); }));
    // A second queue over the same user and folder reads what a new process would find while the
    // first still runs.
    auto reread = std::make_shared<Downloader>(nullptr);
    reread->reloadDownloadData();
    ASSERT_EQ(reread->taskCount(), 1u);
    const auto& task = *reread->downloadTaskInfos().front();
    EXPECT_TRUE(task.isStarted());
    // The task was running when written; the reader has no transfer for it, so it comes back
    // started and paused.
    EXPECT_TRUE(task.isPaused());
    EXPECT_EQ(task.contentID(), id);
    EXPECT_FALSE(reread->hasRunningTask());

    cloud->releaseDownloads();
    ASSERT_TRUE(pumpUntil([&] { return queue->finishedTaskCount() == 1; }));
    EXPECT_EQ(archivedCount(Downloader::kFinishedTaskInfosKey), 1u);
    EXPECT_EQ(archivedCount(Downloader::kDownloadTaskInfosKey), 0u);
    // Goes past archived(), which would add the journal, to look at the archive file alone.
    const DictRef whole = KeyedUnarchiver::unarchiveObjectWithFile(archivePath(), TransferQueueArchive::kRootKey).dict();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->get(Downloader::kFinishedTaskInfosKey).array()->size(), 1u)
        << "a queue with nothing left to do is in the archive itself";
}

// Killed mid-transfer, the archive has the progress of the task's last
// recorded change; read back, a task shows what its partial file holds.
TEST_F(DownloaderTest, ATaskReadBackShowsTheBytesItsPartialFileHolds) {
    // partialBytes is the size of the partial file, none when there is no file; archivedProgress
    // is what the record claims and shown is what must come out.
    struct Case {
        const char* name;
        std::optional<std::size_t> partialBytes;
        float archivedProgress;
        float shown;
    };
    // Each task has 10,000 bytes: 8,060 on disk show 0.806, no file shows 0 in spite of the
    // archived 0.7, and a full partial file shows 1.
    const Case cases[] = {{"most.bin", 8'060, 0.0f, 0.806f}, {"none.bin", std::nullopt, 0.7f, 0.0f},
                          {"whole.bin", 10'000, 0.2f, 1.0f}};
    Downloader::Tasks tasks;
    for (const Case& c : cases) {
        auto task = std::make_shared<DownloadTask>("http://h/f?contentID=" + std::string(c.name) + "&amp;",
                                                   documents(c.name), 10'000, nullptr, TransferTypeDocument, user(),
                                                   std::nullopt);
        task->setStarted(true);
        task->setProgressed(c.archivedProgress);
        tasks.push_back(task);
        if (c.partialBytes) {
            ASSERT_TRUE(files.writeAtomically(documents(c.name) + "_temp", patterned(*c.partialBytes)));
        }
    }
    const DictRef root = Dict::make({{Downloader::kDownloadTaskInfosKey, TransferRecordFields::listOf(tasks)}});
    ASSERT_TRUE(TransferQueueArchive(Downloader::kArchiveSuffix, [&] { return root; }).write());
    queue->reloadDownloadData();
    ASSERT_EQ(queue->taskCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(queue->downloadTaskInfos()[i]->progressed(), cases[i].shown) << cases[i].name;
    }
}

TEST_F(DownloaderTest, DamagedOrMistypedArchivesStartEmptyAndAreKeptAside) {
    // A well-formed archive with text where the task list belongs, so the content and not the
    // format is at fault.
    const Bytes mistyped = *KeyedArchiver::archivedDataWithRootObject(
        Value(Dict::make({{"DownloadTaskInfos", "not a list"}})), TransferQueueArchive::kRootKey);
    const Bytes truncated(mistyped.begin(), mistyped.begin() + static_cast<std::ptrdiff_t>(mistyped.size() / 2));
    for (const Bytes& damaged : {mistyped, truncated, Bytes{'x'}}) {
        ASSERT_TRUE(files.writeAtomically(archivePath(), damaged));
        // Each round moves the file out of the way under a .damaged name, replacing the copy of
        // the round before.
        queue->reloadDownloadData();
        EXPECT_EQ(queue->taskCount(), 0u);
        EXPECT_EQ(queue->downloadReplyCounter(), 1u);
        EXPECT_FALSE(files.fileExists(archivePath()));
        EXPECT_EQ(files.contentsAtPath(archivePath() + ".damaged"), damaged);
    }
}

TEST_F(DownloaderTest, NoUserNoFileAndNoFileOfAnotherUser) {
    // With no user, or an empty id, there is no file name to save under. Documents must stay
    // empty, and a directory that cannot be listed counts as empty too.
    session.setUserID(std::nullopt);
    EXPECT_FALSE(queue->saveTaskInfo());
    session.setUserID("");
    EXPECT_FALSE(queue->saveTaskInfo());
    EXPECT_TRUE(files.contentsOfDirectory(Paths::documentsDirectory()).value_or(std::vector<std::string>{}).empty());
    session.setUserID(user());
    EXPECT_TRUE(queue->saveTaskInfo());
    EXPECT_TRUE(files.fileExists(archivePath()));

    // The request belongs to the signed-in user. After the switch, one turn of the run loop gives
    // any delayed write a chance to land under the new user's name.
    ASSERT_TRUE(queue->addDownloadInfo(request("C", "c.bin", 1)));
    session.setUserID("13900139000");
    RunLoop::main().runOnce(RunLoop::kDefaultMode, std::chrono::milliseconds(0));
    EXPECT_FALSE(files.fileExists(documents("13900139000.downloader"))) << "a change made for one user";
}

TEST_F(DownloaderTest, AddressChecksRefuseOutsidePathsAndCountUnusableReplies) {
    // A system path, one beside the data folder, one that climbs out of Documents with .. and one
    // with no root: none is an absolute path within Documents, and a refused request is not
    // recorded.
    for (const std::string& path : {std::string("/etc/passwd"), folder / "elsewhere.bin",
                                    documents("../../../escape.bin"), std::string("relative.bin")}) {
        EXPECT_FALSE(queue->addDownloadInfo(std::make_shared<DownloaderInfo>(path, user(), "C", 1, UIImageRef(),
                                                                             TransferTypeDocument)))
            << path;
    }
    EXPECT_TRUE(queue->downloadInfos().empty());

    ASSERT_TRUE(queue->addDownloadInfo(request("C1", "c1.bin", 1)));
    ASSERT_TRUE(queue->addDownloadInfo(request("C2", "c2.bin", 1)));
    ASSERT_TRUE(queue->addDownloadInfo(request("C3", "c3.bin", 1)));
    session.setOnline("0");
    // The address has a plain ampersand after the id, where contentIDFromURL needs the escaped
    // one, so no id is found and C1 gets no task.
    queue->handleResponse(Dict::make({{"url", "http://h/f?contentID=C1&x=1"}}), 5003, 0);
    queue->handleResponse(Dict::make(), 5003, 200000503);
    queue->handleResponse(Dict::make({{"TransFerResultCode", "0"}}), 5003, 0);
    // The counter rests at 1, so two counted replies bring it to 3.
    EXPECT_EQ(queue->downloadReplyCounter(), 3u) << "two unusable replies counted, the busy one not";
    EXPECT_EQ(count(Downloader::kDownloadTaskFinishedNotification), 0u);
    // The third counted reply ends the batch of three: C2 becomes a task, and the requests of C1
    // and C3 are given up with it.
    queue->handleResponse(Dict::make({{"url", "http://h/f?contentID=C2&amp;x=1"}}), 5003, 0);
    EXPECT_EQ(count(Downloader::kDownloadTaskFinishedNotification), 1u);
    ASSERT_EQ(queue->taskCount(), 1u);
    EXPECT_EQ(queue->downloadTaskInfos().front()->contentID(), "C2");
    EXPECT_EQ(queue->downloadTaskInfos().front()->savedPath(), documents("c2.bin"));
    EXPECT_EQ(queue->downloadTaskInfos().front()->taskContentID(), "C2");
    EXPECT_TRUE(queue->downloadInfos().empty());
    // The session outlives the test, so the value is cleared for later ones.
    session.setOnline(std::nullopt);
}

TEST_F(DownloaderTest, ARestartAsksAgainOnlyForRequestsWithoutATaskAndStartsTheWaitingOnes) {
    const Bytes answered = patterned(2'000);
    const Bytes lost = patterned(3'000);
    const std::string a = add("answered.bin", answered);
    add("lost.bin", lost);
    // The first reply arrived and was archived; the process died before the second.
    queue->handleResponse(Dict::make({{"url", cloud->downloadUrl(a) + "?contentID=" + a + "&amp;o=1"}}), 5003, 0);
    // Stores the state in between: two requests, of which the first already has a task, because
    // one reply of two does not end the batch.
    ASSERT_TRUE(queue->saveTaskInfo());

    auto restarted = std::make_shared<Downloader>(nullptr);
    restarted->reloadDownloadData();
    ASSERT_EQ(restarted->downloadInfos().size(), 2u);
    ASSERT_EQ(restarted->taskCount(), 1u);
    restarted->restartPendingRequests();
    // The request for answered.bin is dropped, since asking again would give a second task;
    // lost.bin is asked for anew.
    EXPECT_EQ(restarted->downloadInfos().size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return restarted->finishedTaskCount() == 2; }));
    EXPECT_EQ(files.contentsAtPath(documents("answered.bin")), answered);
    EXPECT_EQ(files.contentsAtPath(documents("lost.bin")), lost);
    EXPECT_EQ(restarted->taskCount(), 0u);
}

// Each turn adds one request; a process killed at any moment leaves an
// archive that reads whole and holds every request of its finished turns.
TEST(DownloaderArchiveTest, AKilledQueueLosesNoFinishedTurnAndLeavesNoHalfFile) {
    TempDirectory data;
    Paths::setDataDirectory(data.path().string());
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    session.setUserID("13800138000");
    const std::string archive = Paths::documentsDirectory() + "/13800138000.downloader";
    std::shared_ptr<Downloader> writer;  // made in the child
    // Each round goes on from the archive the previous kill left, so harm done in one round shows
    // in the next ones.
    for (int kill = 0; kill < 20; ++kill) {
        KilledWriter::killWhileWriting(
            [&](int round) {
                // Built in the child on its first turn; the parent's pointer stays null, so each
                // child reads the archive anew.
                if (!writer) {
                    writer = std::make_shared<Downloader>(nullptr);
                    writer->reloadDownloadData();
                }
                // Numbers continue from the archive: with 7 requests read back, the next is 8.
                const std::string id = std::to_string(writer->downloadInfos().size() + 1);
                writer->addDownloadInfo(std::make_shared<DownloaderInfo>(Paths::documentsDirectory() + "/f" + id, "u", id,
                                                                         round, UIImageRef(), TransferTypeDocument));
                RunLoop::main().runOnce(RunLoop::kDefaultMode, std::chrono::milliseconds(0));
            },
            std::chrono::milliseconds(30));
        auto reader = std::make_shared<Downloader>(nullptr);
        reader->reloadDownloadData();
        EXPECT_TRUE(KilledWriter::temporaryFilesOf(archive).empty());
        EXPECT_FALSE(FileManager::defaultManager().fileExists(archive + ".damaged")) << "after kill " << kill;
        const auto& requests = reader->downloadInfos();
        // The ids must run 1, 2, 3 without a gap; a request lost or repeated in the middle would
        // shift those after it.
        for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i]->contentID(), std::to_string(i + 1));
    }
    session.setUserID(std::nullopt);
    Paths::setDataDirectory("");
}

}  // namespace
