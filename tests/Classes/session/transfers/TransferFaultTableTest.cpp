// Both transfer queues against every fault the loopback can make, one row
// per fault and request: the file is never lost. Each row ends with the file
// byte-identical in the cloud or on the device, after the step the user or
// the session takes for that fault (resume, queue it again, post the batch
// again, sign in again), or, for a delete, with the task gone.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/session/core/AdapterAlert.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "support/transport/RetriedRequests.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using namespace velora::testsupport;
using velora::testserver::TransferFaults;

namespace {

using Fault = TransferFaults::ReplyFault;
using Break = TransferFaults::Break;

// runRows adds one before each row, so the 17 upload rows run from 2 * kChunkSize + 2 to 2 *
// kChunkSize + 18 bytes. Each file is longer than two chunks.
constexpr std::int64_t kUploadSize = 2 * Uploader::kChunkSize + 1;
// The eight download rows get 700001 to 700008 bytes, by the same count in runRows.
constexpr std::int64_t kDownloadSize = 700'000;

// What the fault leaves, and so what brings the file home.
enum class Outcome {
    Completes,        // the queue gets over it alone
    Paused,           // the task waits, paused or failed, for a resume
    Dropped,          // the request got no task and left with its batch
    StillPending,     // the request waits for the next upload() or download()
    SignedOut,        // the time-out alert; the next sign-in picks it up
    Removed,          // a delete: the task is gone
    DeleteKept,       // a delete the server did not take: the task stays
};

// Picks the request or transfer that the fault hits. Register also stands for the address request
// of a download, while Resume and Delete occur only in upload rows.
enum class Stage { Register, Resume, Delete, Transfer };

// Exactly one of fault and broken is set: fault for Register, Resume and Delete rows, broken for
// Transfer rows. The strike code dereferences the one that belongs to the stage without a check,
// so a new row must keep to this.
struct Row {
    const char* name;
    Stage stage;
    std::optional<Fault> fault;
    std::optional<Break> broken;
    Outcome outcome;
};

class TransferFaultTableTest : public ClientLoopbackFixture {
protected:
    // The session is shared by the whole process and outlives the fixture, which is why TearDown
    // takes the user and guest values out again.
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<ManualNetworkFlagsSource> network;
    std::shared_ptr<Uploader> uploads;
    std::shared_ptr<Downloader> downloads;

    // The queues are made last: they read their archives at once, so the data directory, the user
    // and the network state have to be in place before signInAgain().
    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder / "data");
        session.setUserID(cloud->account().mobileNumber());
        session.setGuestUser("1");
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        signInAgain();
    }
    // Goes back in roughly the opposite order. The queues are let go first, while the network
    // source, the user and the data directory they were made with still stand.
    void TearDown() override {
        uploads.reset();
        downloads.reset();
        NetworkFlagsSource::install(nullptr);
        session.setUserID(std::nullopt);
        session.setGuestUser(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }

    // Dereferences the optional user ID, so it may be called only between SetUp and TearDown.
    std::string account() const { return *session.userID(); }
    // Fresh queues that read the archives back, as after a sign-in.
    void signInAgain() {
        // Both old queues are let go before the new ones read the archives, so the fixture doesn't
        // hold two queues for one user at a time.
        uploads.reset();
        downloads.reset();
        uploads = std::make_shared<Uploader>();
        uploads->reloadUploadData();
        downloads = std::make_shared<Downloader>(nullptr);
        downloads->reloadDownloadData();
    }
    TransferFaults& faults() { return cloud->transferFaults(); }
    // The time-out alert is known by its tag, the busy alert below by its message text.
    static bool timeOutShown() {
        for (const auto& alert : UIAlertView::visibleAlerts()) {
            if (alert->tag() == Common::kTokenTimeoutAlertTag) return true;
        }
        return false;
    }
    static bool busyShown() {
        for (const auto& alert : UIAlertView::visibleAlerts()) {
            if (alert->message() == AdapterAlert::kBusyMessage) return true;
        }
        return false;
    }
    // The alert of a refused reply: the fault has struck.
    static bool refusalShown(const Row& row) { return row.fault == Fault::Busy ? busyShown() : timeOutShown(); }

    // Uploads

    std::string sourcePath(const std::string& name) { return folder / name; }
    // Writes the source file anew on each call, so a row can queue the same name a second time
    // with the same bytes.
    void queueUpload(const std::string& name, std::int64_t size) {
        const Bytes bytes = patterned(static_cast<std::size_t>(size));
        FileManager::defaultManager().writeAtomically(sourcePath(name), bytes);
        auto info = std::make_shared<UploadInfo>(account(), std::nullopt, std::nullopt, nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(sourcePath(name), name, ""));
        uploads->addUploadInfo(info);
        uploads->upload();
    }
    // Gives null unless there is exactly one task, so callers dereference it only after a wait or
    // an assertion has shown the task to be there.
    std::shared_ptr<UploadTask> uploadTask() const {
        return uploads->uploadTasks().size() == 1 ? uploads->uploadTasks()[0] : nullptr;
    }
    bool uploadTaskStopped() const {
        const auto task = uploadTask();
        return task && task->isStarted() && task->isPaused();
    }
    // A request waits in uploadInfos, a task in uploadTasks, so both lists must be empty. That
    // also holds after a request was dropped, so idle alone doesn't prove that a file arrived.
    bool uploadsIdle() const { return uploads->uploadTasks().empty() && uploads->uploadInfos().empty(); }
    // Asks for exactly one copy, so a file stored twice by a repeated upload fails as well as a
    // missing or altered one.
    bool stored(const std::string& name, std::int64_t size) {
        const auto copies = cloud->store().contentsNamed(name);
        return copies.size() == 1 && *copies[0].bytes == patterned(static_cast<std::size_t>(size));
    }

    // Sets the row's fault, brings the upload to where it strikes.
    void strikeUpload(const Row& row, const std::string& name, std::int64_t size) {
        // In every stage the fault is set before the call that brings on the request it is meant
        // for; set afterwards, it could miss that request.
        switch (row.stage) {
        case Stage::Register:
            faults().failNextReply(TransferFaults::kUploadRequest, *row.fault);
            queueUpload(name, size);
            return;
        case Stage::Transfer:
            // A close is given kDroppedAndRetried as its last argument, and the row expects the
            // task to end up paused. A hold is given 1, which matches the one held chunk awaited
            // below.
            faults().breakNextChunk(*row.broken, 1000, *row.broken == Break::Close ? kDroppedAndRetried : 1);
            queueUpload(name, size);
            if (*row.broken == Break::Hold) {
                // The release waits until the chunk is really held, so the hold has taken effect
                // before it ends.
                ASSERT_TRUE(pumpUntil([&] { return faults().holding() == 1; }));
                faults().release();
            }
            return;
        case Stage::Resume:
        case Stage::Delete:
            // Resuming and deleting both need a started task that has stopped, so a closed chunk
            // makes one first. The fault of the row itself comes only after that.
            faults().breakNextChunk(Break::Close, 1000, kDroppedAndRetried);
            queueUpload(name, size);
            ASSERT_TRUE(pumpUntil([&] { return uploadTaskStopped(); }));
            // Takes away what may be left of the chunk break, so that the reply fault set next is
            // the only one in force.
            faults().clear();
            if (row.stage == Stage::Resume) {
                faults().failNextReply(TransferFaults::kUploadStateRequest, *row.fault);
                uploads->resumeUploadTask(uploadTask()->taskID(), account());
            } else {
                faults().failNextReply(TransferFaults::kDeleteUploadRequest, *row.fault);
                uploads->deleteUploadTask(uploadTask()->taskID(), account());
            }
            return;
        }
    }

    // Outcomes that end with break share the check at the bottom, idle queue and stored file. The
    // two delete outcomes return early, since no file is expected in the cloud.
    void uploadRow(const Row& row, std::int64_t size) {
        const std::string name = std::string(row.name) + ".bin";
        strikeUpload(row, name, size);
        switch (row.outcome) {
        case Outcome::Completes:
            break;
        case Outcome::Paused:
            ASSERT_TRUE(pumpUntil([&] { return uploadTaskStopped(); }));
            uploads->resumeUploadTask(uploadTask()->taskID(), account());
            break;
        case Outcome::Dropped:
            ASSERT_TRUE(pumpUntil([&] { return uploadsIdle(); }));
            // Nothing may be stored yet; the single copy found at the end must then come from the
            // second queueing.
            EXPECT_TRUE(cloud->store().contentsNamed(name).empty());
            queueUpload(name, size);
            break;
        case Outcome::StillPending:
            ASSERT_TRUE(pumpUntil([&] { return busyShown(); }));
            // The request has to be still in the list with no task made of it, since the bare
            // upload() below is given nothing new to send.
            EXPECT_EQ(uploads->uploadInfos().size(), 1u);
            EXPECT_TRUE(uploads->uploadTasks().empty());
            uploads->upload();
            break;
        case Outcome::SignedOut:
            ASSERT_TRUE(pumpUntil([&] { return timeOutShown(); }));
            dismissVisibleAlerts();
            // The request or the task is on disk: the next sign-in finds it.
            signInAgain();
            // Either a request or a task came back, not both: 1 + 0 for a time-out at registering,
            // 0 + 1 for one at resuming. The next two lines serve both cases, a task by resuming
            // it and a request by posting it again.
            ASSERT_TRUE(uploads->uploadInfos().size() + uploads->uploadTasks().size() == 1);
            if (const auto task = uploadTask()) uploads->resumeUploadTask(task->taskID(), account());
            uploads->repostPendingRequests();
            break;
        case Outcome::Removed:
            // Garbage, an error code or a 500 in reply to the delete still takes the task off the
            // list.
            ASSERT_TRUE(pumpUntil([&] { return uploads->uploadTasks().empty(); }));
            return;
        case Outcome::DeleteKept:
            // Waits for the alert before looking at the task: until the reply has come, a task
            // still in the list would prove nothing.
            ASSERT_TRUE(pumpUntil([&] { return refusalShown(row); }));
            ASSERT_TRUE(uploadTask());
            EXPECT_FALSE(uploadTask()->isDeleted());
            // The fault was set for one reply only, so this second delete is expected to go
            // through.
            uploads->deleteUploadTask(uploadTask()->taskID(), account());
            ASSERT_TRUE(pumpUntil([&] { return uploads->uploadTasks().empty(); }));
            return;
        }
        ASSERT_TRUE(pumpUntil([&] { return uploadsIdle(); }));
        EXPECT_TRUE(stored(name, size));
    }

    // Downloads

    std::string savedPath(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }
    void queueDownload(const std::string& contentID, const std::string& name, std::int64_t size) {
        downloads->addDownloadInfo(std::make_shared<DownloaderInfo>(savedPath(name), account(), contentID, size,
                                                                    UIImageRef(), TransferTypeDocument));
        downloads->download();
    }
    // As with uploads, requests and tasks are kept in separate lists, and both must be empty.
    bool downloadsIdle() const { return downloads->downloadTaskInfos().empty() && downloads->downloadInfos().empty(); }

    void downloadRow(const Row& row, std::int64_t size) {
        const std::string name = std::string(row.name) + ".bin";
        const Bytes bytes = patterned(static_cast<std::size_t>(size));
        const std::string id = cloud->store().addContent(cloud->store().topCatalogID(), name, bytes).value.contentID;
        // The closed and the dropped row both carry Break::Close, so the outcome tells them apart.
        // The dropped row is the seventh, with 700007 bytes, so its drop point is 700007 / 2 =
        // 350003.
        if (row.stage == Stage::Register) faults().failNextReply(TransferFaults::kDownloadRequest, *row.fault);
        // The client resumes a broken download by itself; a drop point that
        // every retry meets fails the task.
        else if (row.outcome == Outcome::Paused) faults().dropDownloadsAfter(size / 2);
        else faults().breakNextDownload(*row.broken, size / 2, *row.broken == Break::Close ? kDroppedAndRetried : 1);
        queueDownload(id, name, size);
        switch (row.outcome) {
        case Outcome::Completes:
            // Only the held row needs a release; the closed one falls through to the final wait.
            if (row.broken == Break::Hold) {
                ASSERT_TRUE(pumpUntil([&] { return faults().holding() == 1; }));
                faults().release();
            }
            break;
        case Outcome::Paused:
            ASSERT_TRUE(pumpUntil([&] { return downloads->contentStaticOfContentID(id) == 3; }));
            // The drop point meets every try, so it has to go before the resume or the task would
            // fail there again.
            faults().clear();
            downloads->resumeDownloadTask(id);
            break;
        case Outcome::Dropped:
            ASSERT_TRUE(pumpUntil([&] { return downloadsIdle(); }));
            queueDownload(id, name, size);
            break;
        case Outcome::StillPending:
            ASSERT_TRUE(pumpUntil([&] { return busyShown(); }));
            EXPECT_EQ(downloads->downloadInfos().size(), 1u);
            EXPECT_EQ(downloads->taskCount(), 0u);
            downloads->download();
            break;
        case Outcome::SignedOut:
            ASSERT_TRUE(pumpUntil([&] { return timeOutShown(); }));
            dismissVisibleAlerts();
            signInAgain();
            // Only the address time-out comes here, before there is a task, so unlike the upload
            // side this looks for a waiting request alone.
            ASSERT_EQ(downloads->downloadInfos().size(), 1u);
            downloads->restartPendingRequests();
            break;
        case Outcome::Removed:
        case Outcome::DeleteKept:
            FAIL() << "no delete of a download goes to the server";
        }
        // Idle lists fit a dropped request too, so the byte comparison below is what shows that
        // the download arrived whole.
        ASSERT_TRUE(pumpUntil([&] { return downloadsIdle() && downloads->finishedTaskCount() > 0; }));
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(savedPath(name)), bytes);
        EXPECT_FALSE(FileManager::defaultManager().fileExists(savedPath(name) + "_temp"));
    }

    // Each row on a file of its own size, so the server never holds one
    // already; the rows stop at the first that cannot go on.
    template <std::size_t N>
    void runRows(const Row (&rows)[N], std::int64_t size, const std::function<void(const Row&, std::int64_t)>& run) {
        // A failed ASSERT leaves only the function it stands in, so the loop has to ask for it
        // after each row. Alerts and faults are cleared in between: a busy alert left over would
        // end the next row's wait for one at once.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            run(row, ++size);
            dismissVisibleAlerts();
            faults().clear();
            if (HasFatalFailure()) return;
        }
    }
};

// Garbage, an error code and a 500 share one outcome within each stage; busy and the token
// time-out are the replies handled apart. A row's place also sets its file size, so moving a row
// changes the size it runs with.
const Row kUploadRows[] = {
    {"register-garbage", Stage::Register, Fault::Garbage, {}, Outcome::Dropped},
    {"register-error", Stage::Register, Fault::ErrorCode, {}, Outcome::Dropped},
    {"register-500", Stage::Register, Fault::Http500, {}, Outcome::Dropped},
    {"register-busy", Stage::Register, Fault::Busy, {}, Outcome::StillPending},
    {"register-timeout", Stage::Register, Fault::TokenTimeout, {}, Outcome::SignedOut},
    {"resume-garbage", Stage::Resume, Fault::Garbage, {}, Outcome::Completes},
    {"resume-error", Stage::Resume, Fault::ErrorCode, {}, Outcome::Completes},
    {"resume-500", Stage::Resume, Fault::Http500, {}, Outcome::Completes},
    {"resume-busy", Stage::Resume, Fault::Busy, {}, Outcome::Paused},
    {"resume-timeout", Stage::Resume, Fault::TokenTimeout, {}, Outcome::SignedOut},
    {"delete-garbage", Stage::Delete, Fault::Garbage, {}, Outcome::Removed},
    {"delete-error", Stage::Delete, Fault::ErrorCode, {}, Outcome::Removed},
    {"delete-500", Stage::Delete, Fault::Http500, {}, Outcome::Removed},
    {"delete-busy", Stage::Delete, Fault::Busy, {}, Outcome::DeleteKept},
    {"delete-timeout", Stage::Delete, Fault::TokenTimeout, {}, Outcome::DeleteKept},
    {"chunk-closed", Stage::Transfer, {}, Break::Close, Outcome::Paused},
    {"chunk-held", Stage::Transfer, {}, Break::Hold, Outcome::Completes},
};

// The address rows have the same five outcomes as the register rows of uploads. There are no
// resume or delete rows, as downloadRow has no step that sets a fault for them.
const Row kDownloadRows[] = {
    {"address-garbage", Stage::Register, Fault::Garbage, {}, Outcome::Dropped},
    {"address-error", Stage::Register, Fault::ErrorCode, {}, Outcome::Dropped},
    {"address-500", Stage::Register, Fault::Http500, {}, Outcome::Dropped},
    {"address-busy", Stage::Register, Fault::Busy, {}, Outcome::StillPending},
    {"address-timeout", Stage::Register, Fault::TokenTimeout, {}, Outcome::SignedOut},
    {"download-closed", Stage::Transfer, {}, Break::Close, Outcome::Completes},
    {"download-dropped", Stage::Transfer, {}, Break::Close, Outcome::Paused},
    {"download-held", Stage::Transfer, {}, Break::Hold, Outcome::Completes},
};

// All rows run in one fixture, so the cloud store carries over from row to row, and so do the
// queues except where a SignedOut row makes new ones.
TEST_F(TransferFaultTableTest, NoFaultLosesAnUpload) {
    runRows(kUploadRows, kUploadSize, [this](const Row& row, std::int64_t size) { uploadRow(row, size); });
}

TEST_F(TransferFaultTableTest, NoFaultLosesADownload) {
    runRows(kDownloadRows, kDownloadSize, [this](const Row& row, std::int64_t size) { downloadRow(row, size); });
}

}  // namespace
