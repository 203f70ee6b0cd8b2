/*
 * Checks what becomes of interrupted, deferred and running transfers when a session's queues are
 * restored after sign-in. Each test writes a queue archive for the account, reloads the queue from
 * it and sets the task flags by hand. It then runs the restore and looks at two things: the flags,
 * which change at once, and the requests the loopback server records, which need the run loop to
 * be pumped. The rule behind the tests is one transfer at a time: one task is resumed, or the
 * deferred uploads are registered, while the other tasks wait.
 */
#include "Classes/session/transfers/TransferStateRestore.h"

#include <gtest/gtest.h>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/transfers/UploaderArchive.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Flags of a restored task: started, paused, failed, deferred.
struct Flags {
    bool started, paused, failed, deferred;
};

// Holds the session, a network reported as reachable and a fresh pair of queues. The session
// object, data directory and network source are shared by the whole process, so TearDown has to
// put each of them back for the next test.
class TransferStateRestoreTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<ManualNetworkFlagsSource> network;
    std::shared_ptr<Uploader> uploader;
    std::shared_ptr<Downloader> downloader;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        // The data directory and the user are set before the queues are made, since the archives
        // are written and reloaded for that user.
        Paths::setDataDirectory(folder.path().string());
        session.setUserID(account());
        session.setGuestUser("1");
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        uploader = std::make_shared<Uploader>();
        downloader = std::make_shared<Downloader>(nullptr);
    }
    void TearDown() override {
        // Both queues are released while the user, the data directory and the loopback service are
        // still in place.
        uploader.reset();
        downloader.reset();
        NetworkFlagsSource::install(nullptr);
        session.setUserID(std::nullopt);
        session.setGuestUser(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }

    std::string account() const { return cloud->account().mobileNumber(); }
    std::string file(const std::string& name) {
        const std::string path = folder.path().string() + "/" + name;
        FileManager::defaultManager().writeAtomically(path, patterned(1000));
        return path;
    }
    // Upload tasks read back from the user's archive, then set to the flags.
    void restoredUploads(const std::vector<std::pair<std::string, Flags>>& named) {
        // Whether a task is deferred is part of the archive, while started, paused and failed are
        // set after the reload. The caller's order is kept, so index i means the same task in
        // named and in the queue.
        UploaderArchive::Contents contents;
        for (const auto& [name, flags] : named) {
            const std::string path = file(name);
            // A deferred task has no task ID yet because it was never registered. Any other gets
            // its name with a prefix, such as "task-alpha.bin", by which its resume is recognised
            // at the server.
            auto task = std::make_shared<UploadTask>(path, name, 1000, flags.deferred ? "" : "task-" + name, "", 0,
                                                     nullptr, TransferTypeDocument);
            task->setOfflineTask(flags.deferred);
            contents.tasks.push_back(task);
            if (!flags.deferred) continue;
            // The request a deferred upload still has to send, stored under the file's path. The
            // restore needs it to make the registration.
            auto request = std::make_shared<UploadInfo>(account(), std::nullopt, cloud->store().topCatalogID(), nullptr,
                                                        TransferTypeDocument);
            request->addUploadConent(std::make_shared<UploadContentInfo>(path, name, ""));
            contents.offline[path] = request;
        }
        // The callback encodes contents when the archive is written, so every task and request has
        // to be added before that.
        TransferQueueArchive archive(Uploader::kArchiveSuffix, [&] { return UploaderArchive::encode(contents.view()); });
        ASSERT_TRUE(archive.write());
        uploader->reloadUploadData();
        // A failure here leaves only this helper, not the test that called it. The count has to
        // match before the loop below indexes the queue.
        ASSERT_EQ(uploader->taskCount(), named.size());
        for (std::size_t i = 0; i < named.size(); ++i) set(*uploader->uploadTasks()[i], named[i].second);
    }
    template <class Task>
    static void set(Task& task, const Flags& flags) {
        task.setStarted(flags.started);
        task.setPaused(flags.paused);
        task.setFailed(flags.failed);
    }
    // Compares started, paused and failed only. The deferred flag of the expected value is
    // ignored, so a test that cares about it asks the task itself.
    template <class Task>
    static void expectFlags(const Task& task, const Flags& flags, const std::string& name) {
        EXPECT_EQ(task.isStarted(), flags.started) << name;
        EXPECT_EQ(task.isPaused(), flags.paused) << name;
        EXPECT_EQ(task.isFailed(), flags.failed) << name;
    }
    void restore() { TransferStateRestore(*uploader, *downloader).restore(account()); }
    // The content names of the registrations and the task ids of the
    // resumes the server received, in order.
    std::vector<std::string> sent(const std::string& root, const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& request : server.recorder().requests()) {
            // The root element tells the kinds of request apart. This matters because names are
            // matched as plain substrings, and "alpha.bin" is also found in "task-alpha.bin".
            if (request.body.find("<" + root + ">") == std::string::npos) continue;
            for (const auto& name : names) {
                if (request.body.find(name) != std::string::npos) found.push_back(name);
            }
        }
        return found;
    }
};

// An interrupted task is still marked as started but is also paused or failed. A deferred one was
// never started and waits for its registration.
constexpr Flags kStartedPaused{true, true, false, false};
constexpr Flags kStartedFailed{true, false, true, false};
constexpr Flags kDeferred{false, true, false, true};

TEST_F(TransferStateRestoreTest, TwoInterruptedUploadsWaitAndTheFirstIsResumed) {
    restoredUploads({{"alpha.bin", kStartedPaused}, {"beta.bin", kStartedPaused}});
    restore();
    expectFlags(*uploader->uploadTasks()[0], {true, false, false, false}, "A resumed, counted as running");
    expectFlags(*uploader->uploadTasks()[1], {false, true, false, false}, "B waits");
    // The flags are already right when restore returns, but the request reaches the server only
    // while the run loop turns. Beta is looked for after alpha's resume has arrived, so its
    // absence means something.
    ASSERT_TRUE(pumpUntil([&] { return !sent("syncUploadTaskInfo", {"task-alpha.bin"}).empty(); }));
    EXPECT_TRUE(sent("syncUploadTaskInfo", {"task-beta.bin"}).empty()) << "one transfer at a time";
}

TEST_F(TransferStateRestoreTest, ASingleInterruptedUploadIsResumedDirectly) {
    restoredUploads({{"alpha.bin", kStartedFailed}});
    restore();
    // Resuming clears the failed flag as well as marking the task as running.
    expectFlags(*uploader->uploadTasks()[0], {true, false, false, false}, "A");
    EXPECT_TRUE(pumpUntil([&] { return !sent("syncUploadTaskInfo", {"task-alpha.bin"}).empty(); }));
}

TEST_F(TransferStateRestoreTest, DeferredUploadsAreRegisteredInARowAndTheOthersWait) {
    restoredUploads({{"alpha.bin", kDeferred}, {"beta.bin", kStartedPaused}, {"gamma.bin", kDeferred}});
    restore();
    // Beta loses its started flag and is not paused either, unlike the second of two interrupted
    // uploads, which waits as paused.
    expectFlags(*uploader->uploadTasks()[1], {false, false, false, false}, "B");
    ASSERT_TRUE(pumpUntil([&] { return sent("pcUploadFileRequest", {"alpha.bin", "gamma.bin"}).size() == 2; }));
    // Requests are listed in the order of their arrival, so this also proves that the deferred
    // uploads register in queue order, passing over beta between them.
    EXPECT_EQ(sent("pcUploadFileRequest", {"alpha.bin", "gamma.bin"}), (std::vector<std::string>{"alpha.bin", "gamma.bin"}));
    // The server records a request before the client has dealt with the answer, so the flag may
    // fall a little later and has to be waited for.
    EXPECT_TRUE(pumpUntil([&] { return !uploader->uploadTasks()[2]->isOfflineTask(); })) << "C registered";
}

TEST_F(TransferStateRestoreTest, WhileAnUploadRunsEveryInterruptedOneWaits) {
    // Alpha is started and neither paused nor failed, which counts as running. The others
    // therefore lose their paused and failed flags, and none of them is resumed.
    restoredUploads({{"alpha.bin", {true, false, false, false}}, {"beta.bin", kStartedPaused}, {"gamma.bin", kStartedFailed}});
    restore();
    expectFlags(*uploader->uploadTasks()[1], {false, false, false, false}, "B");
    expectFlags(*uploader->uploadTasks()[2], {false, false, false, false}, "C");
}

// The one way interrupted uploads go back in line, which the restore and
// the transfer manager's resume of every task share.
TEST_F(TransferStateRestoreTest, InterruptedUploadsGoBackInLineForOneTransferAtATime) {
    // The same flags under two names: one for a task that waits beforehand, the other for one that
    // was put back in line.
    constexpr Flags kWaiting{false, true, false, false};
    constexpr Flags kInLine{false, true, false, false};
    constexpr Flags kRunning{true, false, false, false};
    // Only the tasks from index from onwards are handed over, but expected covers the whole queue.
    // An empty resumed means that no upload may be running afterwards, and registered lists the
    // deferred uploads in the order they must be sent.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Flags>> tasks;
        std::size_t from;
        std::vector<Flags> expected;
        std::optional<std::string> resumed;
        std::vector<std::string> registered;
    };
    // In the third case only w2 is handed over, yet w1 is resumed because it stands first in the
    // queue. In the last case the registrations of d2 and d4 take precedence, so d1 and d3 both
    // wait and no task is resumed.
    const Case cases[] = {
        {"two paused", {{"p1.bin", kStartedPaused}, {"p2.bin", kStartedPaused}}, 0, {kRunning, kInLine}, "task-p1.bin", {}},
        {"two failed", {{"f1.bin", kStartedFailed}, {"f2.bin", kStartedFailed}}, 0, {kRunning, kInLine}, "task-f1.bin", {}},
        {"the queue's first waits", {{"w1.bin", kWaiting}, {"w2.bin", kStartedFailed}}, 1, {kRunning, kInLine},
         "task-w1.bin", {}},
        {"deferred among them",
         {{"d1.bin", kStartedFailed}, {"d2.bin", kDeferred}, {"d3.bin", kStartedPaused}, {"d4.bin", kDeferred}}, 0,
         {kInLine, kDeferred, kInLine, kDeferred}, std::nullopt, {"d2.bin", "d4.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue for each case, so the upload resumed in the case before doesn't count as
        // running in this one.
        uploader = std::make_shared<Uploader>();
        restoredUploads(c.tasks);
        const Uploader::Tasks all = uploader->uploadTasks();
        int announced = 0;
        TransferStateRestore::resumeInLine(*uploader, {all.begin() + static_cast<std::ptrdiff_t>(c.from), all.end()},
                                           account(), [&] { ++announced; });
        for (std::size_t i = 0; i < all.size(); ++i) expectFlags(*all[i], c.expected[i], c.tasks[i].first);
        EXPECT_EQ(uploader->operationTaskID(), c.resumed);
        // The callback runs once for the whole row of registrations, not once per upload, and not
        // at all when nothing is deferred.
        EXPECT_EQ(announced, c.registered.empty() ? 0 : 1);
        EXPECT_EQ(uploader->hasRunningOffLineTask(), !c.registered.empty());
        // Without deferred uploads there is no registration to wait for.
        if (c.registered.empty()) continue;
        ASSERT_TRUE(pumpUntil([&] { return sent("pcUploadFileRequest", c.registered).size() == c.registered.size(); }));
        EXPECT_EQ(sent("pcUploadFileRequest", c.registered), c.registered);
    }
}

TEST_F(TransferStateRestoreTest, TheFirstInterruptedDownloadResumesAndTheLaterOnesWait) {
    const std::vector<std::pair<std::string, Flags>> named = {{"alpha.bin", kStartedFailed}, {"beta.bin", kStartedPaused}};
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    for (const auto& entry : named) {
        // The file's name serves as the content ID in the address, so that sent can find it in the
        // body of the download request.
        tasks.push_back(std::make_shared<DownloadTask>("http://x/?contentID=" + entry.first + "&amp;",
                                                       file("saved-" + entry.first), 10, nullptr, TransferTypeDocument,
                                                       account(), std::nullopt));
    }
    const DictRef root = Dict::make({{Downloader::kDownloadTaskInfosKey, TransferRecordFields::listOf(tasks)}});
    TransferQueueArchive archive(Downloader::kArchiveSuffix, [&] { return root; });
    ASSERT_TRUE(archive.write());
    downloader->reloadDownloadData();
    ASSERT_EQ(downloader->taskCount(), 2u);
    // Set after the reload and on the queue's own tasks, as the objects in tasks were only the
    // source for the archive.
    for (std::size_t i = 0; i < named.size(); ++i) set(*downloader->downloadTaskInfos()[i], named[i].second);

    restore();
    const auto& restored = downloader->downloadTaskInfos();
    // The first task must be marked as resumed besides having its failed flag cleared; the second
    // gives up its started flag and stays paused.
    EXPECT_TRUE(restored[0]->isResumed());
    expectFlags(*restored[0], {true, false, false, false}, "A");
    expectFlags(*restored[1], {false, true, false, false}, "B");
    EXPECT_TRUE(pumpUntil([&] { return !sent("downloadRequest", {"alpha.bin"}).empty(); }));
    // Checked once alpha's request has arrived, so beta had the same chance to send one and stayed
    // in line.
    EXPECT_TRUE(sent("downloadRequest", {"beta.bin"}).empty());
}

}  // namespace
