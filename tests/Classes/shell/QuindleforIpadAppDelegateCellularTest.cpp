/*
 * Launches the application delegate against a loopback cloud and changes the reachability flags
 * while a download and an upload are stuck partway, to see when it pauses them and asks the user.
 * The network tests start the held transfers first, then change the network and read the alert and
 * the tasks' paused state; the holds are lifted after that, since a transfer that had already
 * ended could not be paused. The second fixture builds on the first and puts a paused backup
 * upload behind the user's own, so that its tests can watch which of the two gets the upload
 * queue.
 */
#include "Classes/shell/QuindleforIpadAppDelegate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/shell/CellularTransferPrompt.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using testserver::TransferFaults;
using testsupport::patterned;

constexpr std::uint32_t kWiFi = kReachabilityFlagReachable;
constexpr std::uint32_t kNone = 0;
// Differs from kWiFi by the WWAN bit alone: a reachable network without that bit plays Wi-Fi here,
// one with it plays cellular.
constexpr std::uint32_t kCellular = kReachabilityFlagReachable | kReachabilityFlagIsWWAN;

// A change of network after the launch, with a download and an upload held
// by the loopback while they run.
class QuindleforIpadAppDelegateCellularTest : public testsupport::TransferScreenFixture {
protected:
    UIApplication& application = UIApplication::sharedApplication();
    std::shared_ptr<QuindleforIpadAppDelegate> delegate;
    // Read before a test signs anyone out, so that the same id can be put back into the session
    // later. It stays empty if nobody is signed in.
    std::string user;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markFirstRunGuide(screenDriver.layoutCheck());
        user = session.userID().value_or("");
        delegate = std::make_shared<QuindleforIpadAppDelegate>();
        ASSERT_TRUE(application.launch(delegate, *Dict::make()));
    }
    // Held transfers are let go while the cloud is still there, and the life cycle is reset before
    // the fixture drops its pointer to the delegate. The base goes last because the earlier steps
    // use its members.
    void TearDown() override {
        releaseTransfers();
        application.resetLifeCycle();
        delegate.reset();
        TransferScreenFixture::TearDown();
    }
    bool pump(const std::function<bool()>& done) { return testsupport::ClockedPump::until(screenDriver, done); }

    // Returns with both transfers under way but unable to finish. The download has 163,840 bytes
    // and is held after 65,536, which leaves 98,304 outstanding; the upload is caught by a hold
    // set for the next chunk. Both holds are armed before their queue starts, as a transfer could
    // otherwise end before the network changes.
    void startHeldTransfers() {
        const std::int64_t size = 163'840;
        cloud->holdDownloadsAfter(65'536);
        const std::string id =
            cloud->store().addContent(cloud->store().topCatalogID(), "down.bin", patterned(size)).value.contentID;
        ASSERT_TRUE(downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
            Paths::documentsDirectory() + "/down.bin", user, id, size, UIImageRef(), TransferTypeDocument)));
        downloader.download();
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 10'000, 1);
        addUserUpload();
        ASSERT_TRUE(pump([&] { return downloader.hasRunningTask() && uploader.hasRunningTask(); }));
    }
    void addUserUpload() {
        const Bytes bytes = patterned(50'000);
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before the queue is asked to read it.
        std::ofstream(folder / "up.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        auto info = std::make_shared<UploadInfo>(user, std::nullopt, "", nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(folder / "up.bin", "up.bin", ""));
        uploader.addUploadInfo(info);
        uploader.upload();
    }
    // Downloads and upload chunks are held by separate switches, so both have to be lifted. It may
    // run twice in one test, because TearDown calls it again.
    void releaseTransfers() {
        cloud->releaseDownloads();
        cloud->transferFaults().stopHolding();
    }
    // Settling lets the delegate react to the new flags, so callers can check the alert and the
    // tasks straight away.
    void changeNetwork(std::uint32_t flags) {
        network->setFlags(flags);
        screenDriver.settle();
    }
    // Finds the alert by its message, so another visible alert is not mistaken for it. Null means
    // that the question is not on screen.
    std::shared_ptr<UIAlertView> prompt() const {
        for (const auto& alert : UIAlertView::visibleAlerts()) {
            if (alert->message() == CellularTransferPrompt::kMessage) return alert;
        }
        return nullptr;
    }
};

struct NetworkCase {
    const char* name;
    std::uint32_t flags;
    bool signedIn;
    bool running;
    // Stands for two outcomes at once: the alert is shown, and both running tasks are paused.
    bool prompts;
};

TEST_F(QuindleforIpadAppDelegateCellularTest, OnlyACellularNetworkWhileSignedInAndTransferringPausesAndAsks) {
    const NetworkCase cases[] = {
        {"Wi-Fi, signed in, running", kWiFi, true, true, false},
        {"Wi-Fi, signed out, running", kWiFi, false, true, false},
        {"Wi-Fi, signed in, idle", kWiFi, true, false, false},
        {"Wi-Fi, signed out, idle", kWiFi, false, false, false},
        {"none, signed in, running", kNone, true, true, false},
        {"none, signed out, running", kNone, false, true, false},
        {"none, signed in, idle", kNone, true, false, false},
        {"none, signed out, idle", kNone, false, false, false},
        {"cellular, signed in, running", kCellular, true, true, true},
        {"cellular, signed out, running", kCellular, false, true, false},
        {"cellular, signed in, idle", kCellular, true, false, false},
        {"cellular, signed out, idle", kCellular, false, false, false},
    };
    for (const NetworkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the rows on a common starting network, as the row before may have ended on none or
        // cellular, and lets the transfers start on Wi-Fi.
        changeNetwork(kWiFi);
        if (c.running) startHeldTransfers();
        if (c.flags == kWiFi) {
            // Away from Wi-Fi first, unnoticed, so that the change back is seen.
            session.setUserID(std::nullopt);
            // Setting kWiFi over kWiFi would be no change to react to. With the user id cleared,
            // the detour through cellular raises no prompt even while transfers run, so whatever
            // is seen below comes from the step back to Wi-Fi.
            changeNetwork(kCellular);
        }
        session.setUserID(c.signedIn ? std::optional<std::string>(user) : std::nullopt);

        changeNetwork(c.flags);
        EXPECT_EQ(prompt() != nullptr, c.prompts);
        if (c.running) {
            EXPECT_EQ(downloader.downloadTaskInfos().front()->isPaused(), c.prompts);
            EXPECT_EQ(uploader.uploadTasks().front()->isPaused(), c.prompts);
        }
        // Index 0 is the cancel button, so the paused tasks stay in their queues and are left for
        // the loops below to delete.
        if (auto shown = prompt()) shown->dismissWithClickedButtonIndex(0, false);
        session.setUserID(user);
        // Walks a separate list, because deleting a task changes the queue's own list during the
        // loop.
        for (const auto& task : Downloader::Tasks(downloader.downloadTaskInfos())) {
            downloader.deleteDownloadTask(task->contentID());
        }
        for (const auto& task : Uploader::Tasks(uploader.uploadTasks())) {
            uploader.deleteUploadTask(task->taskID(), user);
        }
        screenDriver.settle();
    }
}

TEST_F(QuindleforIpadAppDelegateCellularTest, GoingOnResumesBothUnderTheSignedInUser) {
    startHeldTransfers();
    changeNetwork(kCellular);
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->title(), "提示");
    EXPECT_EQ(prompt()->buttonTitleAtIndex(0), std::optional<std::string>("取消"));
    screenDriver.pressAlertButton("确定");
    releaseTransfers();
    // Empty queues prove the resumption: tasks left paused would still be listed after the
    // release, as the cancelling test shows.
    EXPECT_TRUE(pump([&] { return downloader.downloadTaskInfos().empty() && uploader.uploadTasks().empty(); }))
        << "both ran to their end";
}

TEST_F(QuindleforIpadAppDelegateCellularTest, CancellingLeavesBothPaused) {
    startHeldTransfers();
    changeNetwork(kCellular);
    screenDriver.pressAlertButton("取消");
    // With the cloud no longer holding anything, the pause is the one thing left that keeps the
    // two tasks from finishing within the next two seconds.
    releaseTransfers();
    screenDriver.advance(2);
    ASSERT_EQ(downloader.downloadTaskInfos().size(), 1u);
    ASSERT_EQ(uploader.uploadTasks().size(), 1u);
    EXPECT_TRUE(downloader.downloadTaskInfos().front()->isPaused());
    EXPECT_TRUE(uploader.uploadTasks().front()->isPaused());
}

// A backup run whose upload the user's upload paused; the user's upload
// held while it runs.
class QuindleforIpadAppDelegateBackupTest : public QuindleforIpadAppDelegateCellularTest {
protected:
    // Shared ownership keeps the task readable after it has left the queue.
    std::shared_ptr<UploadTask> backupTask;

    void SetUp() override {
        QuindleforIpadAppDelegateCellularTest::SetUp();
        UserDefaults::standardUserDefaults().setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
        session.setPhotoCatalogID(cloud->store().systemCatalogID("00019700101000000043"));
        testsupport::PhotoLibraryFixture::addPhoto("", "a.jpg", testsupport::TestPictures::opaque(0xff0000),
                                                   "2013:06:01 08:00:00");
        // Armed before the run starts, so that the upload of the single photo is caught. The wait
        // for one held chunk then ensures that the front task exists and is still unfinished when
        // it is fetched.
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
        Common::sharedManager().startBackupOperation();
        ASSERT_TRUE(pump([&] { return cloud->transferFaults().holding() == 1; }));
        backupTask = uploader.uploadTasks().front();
        ASSERT_TRUE(backupTask->isBackUpTask());

        // This second hold is for the user's upload and is set before that upload is queued.
        // Adding the upload pauses the backup at once, which is why the check after it needs no
        // pumping.
        cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 10'000, 1);
        addUserUpload();
        ASSERT_TRUE(backupTask->isPaused());
        // Frees the chunk of the backup that was already held, while the user's upload must still
        // run into its own hold. Calling releaseTransfers() here would let that upload finish and
        // take away the situation the tests need.
        cloud->transferFaults().release();
        ASSERT_TRUE(pump([&] { return uploader.runningTask() && !uploader.runningTask()->isBackUpTask(); }));
    }
    // The run is stopped first, so that it cannot write to the session's backup fields while they
    // are being cleared.
    void TearDown() override {
        Common::sharedManager().stopBackupOperation();
        session.setPhotoCatalogID(std::nullopt);
        session.setSystemPathOfPhotoBackuping(std::nullopt);
        session.setIsBackupTaskOnceSuspended(false);
        session.setIsBackupWorkingFlag(false);
        session.setIsBackupFinished(false);
        Document::deleteStore();
        QuindleforIpadAppDelegateCellularTest::TearDown();
    }
};

// The backup must not take the network that the prompt's pause leaves free.
TEST_F(QuindleforIpadAppDelegateBackupTest, ThePausedUserUploadKeepsTheBackupPaused) {
    changeNetwork(kCellular);
    screenDriver.pressAlertButton("取消");
    // Gives the queue a second in which it could start another task. No running task afterwards
    // means that neither the user's upload nor the backup took the free place.
    screenDriver.advance(1);
    EXPECT_TRUE(backupTask->isPaused());
    EXPECT_FALSE(uploader.runningTask());
}

TEST_F(QuindleforIpadAppDelegateBackupTest, BecomingActiveResumesTheBackupOnceNoUserTransferIsLeft) {
    application.resignActive();
    application.becomeActive();
    EXPECT_TRUE(backupTask->isPaused()) << "the user's upload still runs";

    releaseTransfers();
    ASSERT_TRUE(pump([&] { return !uploader.finishedTaskInfos().empty(); }));
    // The end of the user's upload does not resume the backup by itself; it takes the next return
    // to the active state, which follows here.
    ASSERT_TRUE(backupTask->isPaused());
    application.resignActive();
    application.becomeActive();
    EXPECT_FALSE(backupTask->isPaused());
    EXPECT_TRUE(pump([&] { return uploader.uploadTasks().empty(); })) << "the backup's photo went up";
}

}  // namespace
}  // namespace velora::app
