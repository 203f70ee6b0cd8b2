// The automatic photo backup end to end: a fixture album in the photo
// library folder, the shared upload queue and the loopback cloud.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/backup/ImageSynUploadOperation.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/transport/QuietNetwork.h"
#include "support/stores/SamplePhotos.h"
#include "support/stores/SavedPhotos.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;
using velora::testserver::CloudStore;
using velora::testserver::TransferFaults;

namespace {

constexpr const char* kPhotoFolderSuffix = "00019700101000000043";

// Works on the shared session, Common and Uploader objects, which outlive a test, so whatever a
// test changes there has to be reset in SetUp or TearDown. A started backup goes on while the run
// loop is pumped; tests wait for a condition and then look at the session, the queue and the
// cloud.
class PhotoBackupTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    Common& common = Common::sharedManager();
    Uploader& uploader = Uploader::sharedUploaderWithTarget();
    std::shared_ptr<ManualNetworkFlagsSource> network;
    // Counts run-end notifications since SetUp and is not reset within a test, so the end of a
    // second run shows as 2.
    int runsEnded = 0;
    std::vector<std::string> posted;

    // The base fixture comes first because the folder and the cloud used below are its members.
    // The account and the photo folder are set before the transfer queues are reloaded.
    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder.path().string());
        // An earlier test's store may still be open on its own folder.
        Document::deleteStore();
        UserDefaults::resetStandardUserDefaults();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        session.setUserID(cloud->account().mobileNumber());
        session.setGuestUser("1");
        session.setPhotoCatalogID(photoCatalogID());
        session.localPhotoURLArr().replace({});
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        uploader.reloadUploadData();
        Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
        UserDefaults::standardUserDefaults().setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
        // Registered under this fixture's address, by which TearDown removes it. The lambda writes
        // to the fixture's members, so it must not outlive the fixture.
        NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const Notification& note) {
            posted.push_back(note.name);
            if (note.name == BackupSettings::kBackupFinishReloadUINotification) ++runsEnded;
        });
    }
    // The backup is stopped and the open exchanges are settled while the account and the cloud
    // still exist. Only then are the session's fields cleared, so a late reply does not set one of
    // them again for the next test.
    void TearDown() override {
        common.stopBackupOperation();
        NotificationCenter::defaultCenter().removeObserver(this);
        QuietNetwork::settle();
        session.setIsBackupFinished(false);
        session.setIsBackupWorkingFlag(false);
        session.setIsBackupTaskOnceSuspended(false);
        session.setDownloadTaskingStartBackup(false);
        session.setSystemPathOfPhotoBackuping(std::nullopt);
        session.setUserID(std::nullopt);
        session.setGuestUser(std::nullopt);
        session.setPhotoCatalogID(std::nullopt);
        NetworkFlagsSource::install(nullptr);
        dismissVisibleAlerts();
        Document::deleteStore();
        ClientLoopbackFixture::TearDown();
        // The check-timer test installs a ManualClock, which would otherwise stay in place for the
        // tests that follow.
        Clock::install(nullptr);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    std::string photoCatalogID() { return cloud->store().systemCatalogID(kPhotoFolderSuffix); }
    static std::string albumPhoto(const std::string& name, const std::string& taken) {
        const std::string path = DeviceStorePaths::picturesDirectory() + "/" + name;
        EXPECT_TRUE(writePhoto(path, taken));
        return path;
    }
    std::vector<CloudStore::Content> photosInTheCloud() {
        const auto page = cloud->store().list(photoCatalogID(), 1, 1000);
        return page.value.contents;
    }
    // Compares bytes, not names: one match gives true, none or two give false. Album files of one
    // test therefore need different contents, and the local file must still be there when this is
    // called.
    bool inTheCloudOnce(const std::string& albumFile) {
        const Bytes bytes = *FileManager::defaultManager().contentsAtPath(albumFile);
        int copies = 0;
        for (const auto& content : photosInTheCloud()) copies += *content.bytes == bytes ? 1 : 0;
        return copies == 1;
    }
    // Recognises an upload registration by its XML element in the request body. The number covers
    // all requests recorded so far, so a test about a later run compares it with an earlier value.
    std::size_t registrations() {
        std::size_t count = 0;
        for (const auto& sent : server.recorder().requests()) {
            count += sent.body.find("<pcUploadFileRequest>") != std::string::npos ? 1 : 0;
        }
        return count;
    }
    // The argument is the total since SetUp, not the number of further runs: after one finished
    // run, runEnds() is already satisfied and runEnds(2) waits for the next.
    bool runEnds(int runs = 1) { return pumpUntil([&] { return runsEnded >= runs; }); }
    // What a queued run and the check timer were to do is done, the requests they sent answered.
    bool settleTheBackup() {
        PhotoBackupControl& control = common.backupControl();
        RunLoop* checks = control.checkTimerLoop();
        // The queue and the timer loop have to be idle before the exchanges are settled, because
        // either may still send a request. Without a timer loop only the queue counts. Tests that
        // expect nothing to happen wait here, having no event to wait for.
        return pumpUntil([&] { return !control.hasRunInQueue() && (!checks || checks->isIdle()); }) &&
               QuietNetwork::settleExchanges();
    }
    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count(posted.begin(), posted.end(), name));
    }
};

// Three photos give three cloud files, three local URLs and three store records. The second run
// over the same album must pass the recorded photos over and end without a new registration.
TEST_F(PhotoBackupTest, EveryPhotoReachesThePhotoFolderOnceAndASecondRunUploadsNothing) {
    const std::vector<std::string> album = {albumPhoto("a.jpg", "2013:06:01 08:00:00"),
                                            albumPhoto("b.jpg", "2013:06:02 08:00:00"),
                                            albumPhoto("c.jpg", "2013:06:03 08:00:00")};
    // The counter is static and keeps its value between tests of one process, so only the
    // difference of 3 can be checked.
    const int filesBefore = ImageSynUploadOperation::backupFileCounter;
    common.startBackupOperation();
    ASSERT_TRUE(runEnds());

    ASSERT_EQ(photosInTheCloud().size(), album.size());
    for (const auto& photo : album) EXPECT_TRUE(inTheCloudOnce(photo)) << photo;
    EXPECT_EQ(session.localPhotoURLArr().count(), album.size());
    EXPECT_EQ(Document::count(), album.size());
    EXPECT_EQ(ImageSynUploadOperation::backupFileCounter, filesBefore + 3);
    EXPECT_EQ(session.backupTotalNum(), 0);
    EXPECT_EQ(session.backupingNum(), 0);
    EXPECT_TRUE(session.isBackupFinished());
    EXPECT_TRUE(uploader.uploadTasks().empty());
    EXPECT_TRUE(uploader.finishedTaskInfos().empty()) << "backups are no finished uploads";
    EXPECT_FALSE(common.backupControl().hasCheckTimer()) << "stopped at the end of the run";
    // The sync folders hold the three files of each photo under one name.
    const auto names = FileManager::defaultManager().contentsOfDirectory(*SyncFolders::photoFolder());
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), album.size());
    for (const auto& name : *names) {
        EXPECT_TRUE(common.getLocalThumbImage(name, 0)) << name;
        EXPECT_TRUE(std::filesystem::exists(*SyncFolders::thumbnailFolder() + "/" + name)) << name;
    }

    const std::size_t sent = registrations();
    common.startBackupOperation();
    ASSERT_TRUE(runEnds(2));
    EXPECT_EQ(registrations(), sent);
    EXPECT_EQ(photosInTheCloud().size(), album.size());
}

// With no photo to wait for, the run still has to announce its end: runEnds sees the notification
// that counts runs, and the check after it sees the uploader's own, posted exactly once.
TEST_F(PhotoBackupTest, AnEmptyAlbumEndsTheRunAtOnceWithBothNotifications) {
    common.startBackupOperation();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(count(Uploader::kAutomaticBackupTaskFinishedNotification), 1u);
    EXPECT_EQ(registrations(), 0u);
    EXPECT_TRUE(session.isBackupFinished());
}

// Each of the two starts lacks one condition: first the switch is off with the network up, then
// the switch is on with the network down. The photo makes sure there would be something to upload.
TEST_F(PhotoBackupTest, NothingRunsWhileTheBackupIsOffOrTheNetworkDown) {
    albumPhoto("a.jpg", "2013:06:01 08:00:00");
    UserDefaults::standardUserDefaults().setInteger(0, BackupSettings::kAutomaticSynchronizationKey);
    common.startBackupOperation();
    UserDefaults::standardUserDefaults().setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
    network->setFlags(0);
    common.startBackupOperation();
    ASSERT_TRUE(settleTheBackup());
    EXPECT_EQ(runsEnded, 0);
    EXPECT_EQ(registrations(), 0u);
}

TEST_F(PhotoBackupTest, WithNewImageBackupOnlyPhotosTakenAfterTheSwitchAreUploaded) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(0, BackupSettings::kAutomaticSynchronizationKey);
    defaults.setInteger(1, BackupSettings::kNewImageBackupKey);
    // June 10 at noon is 161 days and 12 hours: 161 * 86400 + 43200 = 13953600. June 5 at 08:00
    // gives 13507200 and is left out; June 11 at 08:00 gives 14025600 and is uploaded.
    defaults.setInteger(BackupSettings::secondOfYear(2013, 6, 10, 12, 0, 0), BackupSettings::kCurrentTimeKey);
    const std::string first = albumPhoto("1.jpg", "2013:06:01 08:00:00");
    const std::string fifth = albumPhoto("5.jpg", "2013:06:05 08:00:00");
    const std::string eleventh = albumPhoto("11.jpg", "2013:06:11 08:00:00");
    const std::string twelfth = albumPhoto("12.jpg", "2013:06:12 08:00:00");
    common.startBackupOperation();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(photosInTheCloud().size(), 2u);
    EXPECT_TRUE(inTheCloudOnce(eleventh));
    EXPECT_TRUE(inTheCloudOnce(twelfth));
}

TEST_F(PhotoBackupTest, ATimeTextGivesItsSecondOfTheYear) {
    const std::int64_t june10Noon = BackupSettings::secondOfYear(2013, 6, 10, 12, 0, 0);
    // Month 13 and day 45 are out of range and add nothing, while hour 25, minute 61 and second 61
    // are added as they stand: 90000 + 3660 + 61 = 93721. January to May 2013 have 31 + 28 + 31 +
    // 30 + 31 = 151 days; a text that stops after the month adds no day, and day 10 adds ten,
    // giving 161 * 86400 = 13910400. An empty or missing text gives 0.
    const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
        {"2013:06:10 12:00:00", june10Noon},
        {"2012:06:20 00:00:00", BackupSettings::secondOfYear(2012, 6, 20, 0, 0, 0)},
        {"2013:13:45 25:61:61", 25 * 3600 + 61 * 60 + 61},
        {"2013:06", 151 * 86400},  // day 0 of June
        {"2013:06:10", (151 + 10) * 86400},
        {"", 0},
        {std::nullopt, 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ImageSynUploadOperation::fomatTimeString(text), expected) << text.value_or("(null)");
    }
    EXPECT_GT(ImageSynUploadOperation::fomatTimeString("2012:06:20 00:00:00"), june10Noon)
        << "a photo of an earlier year counts by its day";
}

// Follows one backup task through its states: running, paused by a user's upload, waiting until
// that upload is done, and resumed by the check, after which the run goes on to the second photo.
TEST_F(PhotoBackupTest, AUserUploadSuspendsTheBackupUntilTheCheckResumesIt) {
    const std::string first = albumPhoto("a.jpg", "2013:06:01 08:00:00");
    const std::string second = albumPhoto("b.jpg", "2013:06:02 08:00:00");
    // Holds the photo's chunk at the server, so the task is still running when the user's upload
    // comes in.
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    common.startBackupOperation();
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    ASSERT_EQ(uploader.uploadTasks().size(), 1u);
    const auto backupTask = uploader.uploadTasks().front();
    EXPECT_TRUE(backupTask->isBackUpTask());
    EXPECT_TRUE(common.backupControl().hasCheckTimer());
    EXPECT_EQ(session.systemPathOfPhotoBackuping(), backupTask->systemUploadPhotosPath());

    const std::string userFile = folder.path().string() + "/mine.bin";
    FileManager::defaultManager().writeAtomically(userFile, patterned(3000));
    auto user = std::make_shared<UploadInfo>(*session.userID(), std::nullopt, cloud->store().topCatalogID(), nullptr,
                                             TransferTypeDocument);
    user->addUploadConent(std::make_shared<UploadContentInfo>(userFile, "mine.bin", ""));
    uploader.addUploadInfo(user);
    // Checked without pumping the run loop: addUploadInfo itself pauses the backup task and notes
    // the suspension in the session, before upload is called.
    EXPECT_TRUE(backupTask->isPaused());
    EXPECT_TRUE(session.isBackupTaskOnceSuspended());
    EXPECT_FALSE(session.isBackupWorkingFlag());
    uploader.upload();
    // Released only after the pause was checked; the held chunk goes free, yet its task has to
    // stay paused.
    cloud->transferFaults().release();
    ASSERT_TRUE(pumpUntil([&] { return !uploader.finishedTaskInfos().empty(); })) << "the user's upload goes first";
    EXPECT_EQ(uploader.uploadTasks().size(), 1u) << "the backup task waits, paused";
    EXPECT_TRUE(backupTask->isPaused());
    EXPECT_TRUE(common.transmissionManagementTaskStateReturn() == false);

    // Called directly in place of the check timer. It resumes the paused task, and when that task
    // ends the run is taken up again and reaches the second photo.
    common.checkBackupState();
    ASSERT_TRUE(runEnds()) << "resumed, the backup task's end restarts the run";
    EXPECT_TRUE(inTheCloudOnce(first));
    EXPECT_TRUE(inTheCloudOnce(second));
    EXPECT_FALSE(session.isBackupTaskOnceSuspended());
    EXPECT_EQ(count(Uploader::kReBackupDoNotification), 1u);
}

// The task is queued while there is no network, so it stays an offline task without a
// registration. Once the network is back, the check timer has to take it up.
TEST_F(PhotoBackupTest, TheCheckTimerRegistersADeferredBackupTaskEveryTenSeconds) {
    const std::string photo = albumPhoto("a.jpg", "2013:06:01 08:00:00");
    network->setFlags(0);
    auto request = std::make_shared<UploadInfo>(*session.userID(), std::nullopt, photoCatalogID(), nullptr,
                                                TransferTypePhoto);
    request->addUploadConent(std::make_shared<UploadContentInfo>(photo, "a.jpg", ""));
    request->setIsBackUpTask(true);
    uploader.addUploadInfo(request);
    uploader.upload();
    ASSERT_EQ(uploader.uploadTasks().size(), 1u);
    ASSERT_TRUE(uploader.uploadTasks().front()->isOfflineTask());
    network->setFlags(kReachabilityFlagReachable);
    // Installed before the timer starts, so the ten seconds pass only as the test advances the
    // clock.
    auto clock = ManualClock::install();
    common.scanBackupTaskIsFail();
    common.scanBackupTaskIsFail();
    // 9.5 s must bring no registration; with the 0.5 s below, the clock has moved exactly 10 s.
    // Settling in between gives a check that came too early time to show.
    clock->advanceSeconds(9.5);
    ASSERT_TRUE(settleTheBackup());
    EXPECT_FALSE(uploader.hasRunningOffLineTask()) << "not before 10 s";
    clock->advanceSeconds(0.5);
    EXPECT_TRUE(pumpUntil([&] { return uploader.hasRunningOffLineTask() || !uploader.uploadTasks().front()->isOfflineTask(); }));
    common.stopCheckBackupState();
    EXPECT_FALSE(common.backupControl().hasCheckTimer());
}

TEST_F(PhotoBackupTest, OnCellularWithWifiOnlyTheBackupAsksForTheSettingsAndWaits) {
    // Looks for the alert by its tag, so its wording may change and other alerts may be open
    // beside it.
    const auto wifiOnlyAlertShown = [] {
        return pumpUntil([] {
            const auto alerts = UIAlertView::visibleAlerts();
            return std::any_of(alerts.begin(), alerts.end(),
                               [](const auto& alert) { return alert->tag() == UpDownloaderCommon::kWifiOnlyAlertTag; });
        });
    };
    constexpr std::uint32_t kCellular = kReachabilityFlagReachable | kReachabilityFlagIsWWAN;
    albumPhoto("a.jpg", "2013:06:01 08:00:00");
    albumPhoto("b.jpg", "2013:06:02 08:00:00");
    UserDefaults::standardUserDefaults().setBool(true, UpDownloaderCommon::kWifiBackupKey);
    network->setFlags(kCellular);
    common.startBackupOperation();
    ASSERT_TRUE(wifiOnlyAlertShown());
    EXPECT_EQ(registrations(), 0u);
    // The first alert has to go, or the second wait below would find it and pass without a new
    // one.
    dismissVisibleAlerts();

    network->setFlags(kReachabilityFlagReachable);
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    common.startBackupOperation();
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    // Switched while the first photo's chunk is held, so that upload has begun on Wi-Fi and the
    // run meets cellular only when it turns to the second photo.
    network->setFlags(kCellular);
    cloud->transferFaults().release();
    ASSERT_TRUE(wifiOnlyAlertShown()) << "at the second photo";
    // The upload that had begun is completed, not broken off. The next photo's request stays
    // queued without a registration, and the suspended run posts no end.
    ASSERT_TRUE(pumpUntil([&] { return photosInTheCloud().size() == 1; }));
    EXPECT_TRUE(common.backupControl().imgSynUploadOperation()->backupSuspendStateFlag());
    EXPECT_EQ(uploader.uploadInfos().size(), 1u) << "the second photo's request waits";
    EXPECT_EQ(registrations(), 1u);
    EXPECT_EQ(runsEnded, 0);
}

TEST_F(PhotoBackupTest, APhotoRecordedWhileItsFilesWereWrittenIsPassedOver) {
    albumPhoto("a.jpg", "2013:06:01 08:00:00");
    const auto album = savedPhotos();
    ASSERT_EQ(album.size(), 1u);
    const AssetRef& photo = album.front();
    // An upload of the photo restored after a restart finished meanwhile.
    ASSERT_TRUE(common.saveContentIDLocal("C1", photo->defaultRepresentation().url(), "/restored.jpg"));
    // The run is built by hand rather than started through Common, so the photo is already
    // recorded when synchronousUpload reaches it. That call must then queue no request, yet the
    // photo still counts towards the progress, which stands at 1.
    auto run = std::make_shared<ImageSynUploadOperation>(common.backupControl());
    run->initWithData();
    run->synchronousUpload(photo, 1);
    EXPECT_TRUE(uploader.uploadInfos().empty());
    EXPECT_EQ(session.backupingNum(), 1);
    ASSERT_TRUE(settleTheBackup());
    EXPECT_EQ(registrations(), 0u);
}

// Stopping comes before the chunk is released, so the task cannot complete by itself first and has
// to be deleted.
TEST_F(PhotoBackupTest, StoppingDeletesTheBackupsTasksAndEndsTheRun) {
    albumPhoto("a.jpg", "2013:06:01 08:00:00");
    cloud->transferFaults().breakNextChunk(TransferFaults::Break::Hold, 100);
    common.startBackupOperation();
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    common.stopBackupOperation();
    cloud->transferFaults().release();
    EXPECT_TRUE(pumpUntil([&] { return uploader.uploadTasks().empty(); }));
    EXPECT_FALSE(common.backupControl().hasCheckTimer());
    // A stopped run leaves the same marks as a completed one: total 0 and the finished flag set.
    EXPECT_EQ(session.backupTotalNum(), 0);
    EXPECT_TRUE(session.isBackupFinished());
}

}  // namespace
