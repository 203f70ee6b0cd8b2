/*
 * Checks two paths through the launched delegate: finished downloads on their way into the photo
 * library, and library changes that lead to a backup scan. Downloads come from the loopback cloud
 * or are announced by a notification posted by hand, and library changes are announced by hand
 * too, after photos were added to the folder. An observer in the fixture collects the names of
 * posted notifications, and the tests judge the delegate by these, by the session's backup fields
 * and by the library's contents. Time moves through the screen driver, so the delays can be
 * checked just before and just after they run out.
 */
#include "Classes/shell/QuindleforIpadAppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "Classes/session/Common.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/shell/LibraryChangeBackupScan.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/stores/Asset.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/ui/UIApplication.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/stores/SamplePhotos.h"
#include "support/stores/SavedPhotos.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

using testsupport::PhotoLibraryFixture;

constexpr const char* kPhotoFolderSuffix = "00019700101000000043";

// These addresses are the keys by which the session's photo records and the backup know a photo,
// so tests use them to build records and to look them up.
std::vector<std::string> savedPhotoURLs() {
    std::vector<std::string> urls;
    for (const auto& photo : testsupport::savedPhotos()) urls.push_back(photo->defaultRepresentation().url());
    return urls;
}

// The launched application with a guest signed in to the loopback service
// and the automatic backup on: finished downloads and the photo library.
class QuindleforIpadAppDelegateLibraryTest : public testsupport::TransferScreenFixture {
protected:
    UIApplication& application = UIApplication::sharedApplication();
    Common& common = Common::sharedManager();
    std::shared_ptr<QuindleforIpadAppDelegate> delegate;
    // Names in the order of posting, duplicates included. Tests clear it before a step so that
    // count() and backupReports() cover that step alone.
    std::vector<std::string> posted;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markFirstRunGuide(screenDriver.layoutCheck());
        UserDefaults::standardUserDefaults().setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
        session.setPhotoCatalogID(cloud->store().systemCatalogID(kPhotoFolderSuffix));
        // Starts without any photo records, so a photo is known to the backup only if the test
        // makes it so.
        session.localPhotoURLArr().replace({});
        delegate = std::make_shared<QuindleforIpadAppDelegate>();
        ASSERT_TRUE(application.launch(delegate, *Dict::make()));
        screenDriver.settle();
        // Added after the launch has settled, which keeps the notifications of the launch itself
        // out of the counts.
        NotificationCenter::defaultCenter().addObserver(
            this, "", nullptr, [this](const Notification& note) { posted.push_back(note.name); });
    }
    // The observer goes first because its callback writes to this fixture, and the steps below may
    // still post. Settling after the delegate is dropped lets queued work run before the session's
    // fields are cleared, so that it cannot set them again afterwards.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        common.stopBackupOperation();
        application.resetLifeCycle();
        delegate.reset();
        screenDriver.settle();
        session.setIsBackupFinished(false);
        session.setIsBackupWorkingFlag(false);
        session.setIsBackupTaskOnceSuspended(false);
        session.setDownloadTaskingStartBackup(false);
        session.setSystemPathOfPhotoBackuping(std::nullopt);
        session.setPhotoCatalogID(std::nullopt);
        Document::deleteStore();
        TransferScreenFixture::TearDown();
    }
    bool pump(const std::function<bool()>& done) { return testsupport::ClockedPump::until(screenDriver, done); }
    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count(posted.begin(), posted.end(), name));
    }

    // A file of the loopback's top folder downloaded as the type; its task.
    std::shared_ptr<DownloadTask> download(const std::string& name, const Bytes& bytes, std::int32_t type) {
        const std::string id = cloud->store().addContent(cloud->store().topCatalogID(), name, bytes).value.contentID;
        EXPECT_TRUE(downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
            Paths::documentsDirectory() + "/" + name, *session.userID(), id, static_cast<std::int64_t>(bytes.size()),
            UIImageRef(), type)));
        downloader.download();
        // Waits for the task to appear, not for the download to end. The returned pointer remains
        // usable once the task has left the list. The checks are EXPECT because a fatal assertion
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(pump([&] { return downloader.taskFromContentID(id) != nullptr; }));
        return downloader.taskFromContentID(id);
    }
    // The queue's announcement of a finished download, as it posts it.
    void postFinished(std::int32_t type, const std::string& path, const std::shared_ptr<DownloadTask>& task) {
        // The path travels twice, in the object next to the type and in the dictionary under
        // SavedPath. The task may be null, as in the video test. The array is a local that
        // outlives the settling, since the notification gets a bare pointer to it.
        const ArrayRef typeAndPath = Array::make({Value(type), Value(path)});
        NotificationCenter::defaultCenter().post(
            Downloader::kDownloadSingleFinishedNotification, typeAndPath.get(),
            Dict::make({{"ContentID", "c1"}, {"SavedPath", path}, {"deleteTask", Value(task)}}));
        screenDriver.settle();
    }
    // The backup's notifications among those posted, in order.
    std::vector<std::string> backupReports() const {
        // Keeps order and repeats, so a comparison with an exact list also catches a report that
        // was posted twice or too early.
        std::vector<std::string> reports;
        for (const std::string& name : posted) {
            if (name == BackupSettings::kBackupFinishReloadUINotification ||
                name == Uploader::kAutomaticBackupTaskFinishedNotification ||
                name == Uploader::kUploadTaskStatusChangeNotification) {
                reports.push_back(name);
            }
        }
        return reports;
    }
    std::size_t libraryItems() { return PhotoLibraryFolder::shared()->catalog()->items.size(); }
    // Posted by hand so that a test decides when the change is noticed and how often.
    void libraryChanged() {
        NotificationCenter::defaultCenter().post(PhotoLibraryFolder::kChangedNotification);
    }
    // A backup run over an empty album, ended.
    void endFirstBackupRun() {
        // The wait looks for exactly one finish report, so none may have been collected before.
        // Clearing the list afterwards lets the caller wait for the next run's report in the same
        // way.
        common.startBackupOperation();
        ASSERT_TRUE(pump([&] { return count(BackupSettings::kBackupFinishReloadUINotification) == 1; }));
        posted.clear();
    }
};

TEST_F(QuindleforIpadAppDelegateLibraryTest, ADownloadedPhotoGoesIntoTheLibraryAndOutOfTheListASecondLater) {
    const auto task = download("photo.jpg", testsupport::kSampleJpeg, TransferTypePhoto);
    ASSERT_TRUE(pump([&] { return libraryItems() == 1; }));
    EXPECT_EQ(downloader.downloadTaskInfos().size(), 1u) << "the queue leaves a photo until it is in the library";
    // Drops what the download itself posted. The single status and count notifications expected
    // below therefore belong to the removal from the list.
    posted.clear();

    ASSERT_TRUE(pump([&] { return downloader.downloadTaskInfos().empty(); }));
    EXPECT_EQ(count(Downloader::kDownloadTaskStatusChangeNotification), 1u);
    EXPECT_EQ(count(Downloader::kDownloadCountNotification), 1u);
    // Recorded as in the cloud: the backup never uploads it again.
    const std::vector<std::string> urls = savedPhotoURLs();
    ASSERT_EQ(urls.size(), 1u);
    // Despite its name, isNeedUpload() hands back the recorded content id, and nothing for a photo
    // still to be backed up. The record may arrive after the list is empty, hence the pumping.
    EXPECT_TRUE(pump([&] { return common.isNeedUpload(urls[0]) == task->contentID(); }));
}

TEST_F(QuindleforIpadAppDelegateLibraryTest, APhotoThatIsNoImageLeavesTheListUnrecorded) {
    download("broken.jpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, TransferTypePhoto);
    ASSERT_TRUE(pump([&] { return downloader.downloadTaskInfos().empty(); }));
    // Two more seconds give a late save or a late record the chance to show up before both are
    // expected to be missing.
    screenDriver.advance(2);
    EXPECT_EQ(libraryItems(), 0u);
    EXPECT_EQ(session.localPhotoURLArr().count(), 0u);
}

TEST_F(QuindleforIpadAppDelegateLibraryTest, MusicAndAPhotoWithoutPathStayOutOfTheLibraryAndTheList) {
    const std::string music = Paths::documentsDirectory() + "/song.mp3";
    FileManager::defaultManager().writeAtomically(music, std::string_view("ID3 bytes"));
    // The size 9 is the length of "ID3 bytes". The same task serves both announcements, first as
    // music with a path and then as a photo with an empty one.
    const auto task =
        std::make_shared<DownloadTask>("", music, 9, UIImageRef(), TransferTypeMusic, *session.userID(), std::nullopt);
    postFinished(TransferTypeMusic, music, task);
    postFinished(TransferTypePhoto, "", task);
    screenDriver.advance(2);
    EXPECT_EQ(libraryItems(), 0u);
    // No status change means that the delegate did not take the task out of the list on either
    // announcement.
    EXPECT_EQ(count(Downloader::kDownloadTaskStatusChangeNotification), 0u);
}

TEST_F(QuindleforIpadAppDelegateLibraryTest, AVideoGoesIntoTheLibraryAndTheBackupRestartsASecondLater) {
    const std::string movie = Paths::documentsDirectory() + "/clip.mov";
    FileManager::defaultManager().writeAtomically(movie, std::string_view("ftyp qt  movie bytes"));
    // Marks a backup restart as due. The delegate clears the mark when it posts the restart, which
    // the last check confirms.
    session.setDownloadTaskingStartBackup(true);
    postFinished(TransferTypeVideo, movie, nullptr);
    ASSERT_TRUE(pump([&] { return libraryItems() == 1; }));
    EXPECT_EQ(count(Uploader::kReBackupDoNotification), 0u);
    // Just past the one-second delay. The count of zero before it shows that the restart does not
    // come together with the save.
    screenDriver.advance(1.1);
    EXPECT_EQ(count(Uploader::kReBackupDoNotification), 1u);
    EXPECT_FALSE(session.downloadTaskingStartBackup());
}

TEST_F(QuindleforIpadAppDelegateLibraryTest, LibraryChangesAreIgnoredUnlessTheApplicationWasInTheBackground) {
    libraryChanged();
    EXPECT_FALSE(delegate->libraryChangeBackupScan()->isFirstBackFlag());
    // A full trip through the background comes before the second change, so the refusal there is
    // put down to the missing user and not to an application that never left the foreground.
    application.resignActive();
    application.enterBackground();
    application.enterForeground();
    application.becomeActive();
    session.setUserID(std::nullopt);
    libraryChanged();
    EXPECT_FALSE(delegate->libraryChangeBackupScan()->isFirstBackFlag()) << "nobody signed in";
}

// Two changes make one scan; its photos reach the backup 3 s later while
// the run loop goes on serving.
TEST_F(QuindleforIpadAppDelegateLibraryTest, NewPhotosReachTheBackupThreeSecondsAfterOneScan) {
    endFirstBackupRun();
    PhotoLibraryFixture::addPhoto("", "new1.jpg", testsupport::TestPictures::opaque(0xff0000), "2013:06:01 08:00:00");
    PhotoLibraryFixture::addPhoto("", "new2.jpg", testsupport::TestPictures::opaque(0x00ff00), "2013:06:02 08:00:00");
    // The scan can find just what the library already lists, so both photos must be there before
    // the change is announced.
    ASSERT_TRUE(pump([&] { return savedPhotoURLs().size() == 2; }));
    application.enterBackground();
    libraryChanged();
    libraryChanged();
    EXPECT_TRUE(delegate->libraryChangeBackupScan()->isFirstBackFlag());

    bool served = false;
    // Due well inside the three seconds. It would not have run by the check below if the delay
    // blocked the run loop.
    RunLoop::main().performAfter(std::chrono::seconds(1), [&] { served = true; });
    // At 2.9 s the scan is over but its photos are not yet handed on, so the total is still 0.
    // Another 0.2 s makes 3.1 s and the total becomes 2; a second scan for the second change could
    // have counted the photos twice.
    screenDriver.advance(2.9);
    EXPECT_TRUE(served);
    EXPECT_FALSE(delegate->libraryChangeBackupScan()->isEnterBackground()) << "the scan's end disarms it";
    EXPECT_EQ(session.backupTotalNum(), 0);
    screenDriver.advance(0.2);
    EXPECT_EQ(session.backupTotalNum(), 2);
    ASSERT_TRUE(pump([&] { return count(BackupSettings::kBackupFinishReloadUINotification) == 1; }));
    EXPECT_EQ(session.localPhotoURLArr().count(), 2u);
}

TEST_F(QuindleforIpadAppDelegateLibraryTest, AScanOfOnlyKnownPhotosReportsTheBackupFinished) {
    const std::string path = PhotoLibraryFixture::addPhoto("", "known.jpg", testsupport::TestPictures::opaque(0x0000ff),
                                                           "2013:06:01 08:00:00");
    const std::string url = savedPhotoURLs().at(0);
    // A photo is known in two ways: it has a record with a content id, or its address is the one
    // being backed up at the moment.
    for (const char* known : {"recorded", "backing up"}) {
        SCOPED_TRACE(known);
        if (std::string(known) == "recorded") {
            common.saveContentIDLocal("c9", url, path);
        } else {
            // The first round's record has to go, or it would make the photo known again and the
            // address being backed up would not be tested.
            session.localPhotoURLArr().replace({});
            session.setSystemPathOfPhotoBackuping(url);
        }
        // Values other than zero, so that the zeros expected below show a reset by the scan.
        session.setBackupTotalNum(5);
        session.setBackupingNum(3);
        posted.clear();
        // Needed in both rounds, because the end of a scan disarms it until the application enters
        // the background again.
        application.enterBackground();
        libraryChanged();
        screenDriver.settle();
        EXPECT_EQ(backupReports(), (std::vector<std::string>{BackupSettings::kBackupFinishReloadUINotification,
                                                             Uploader::kAutomaticBackupTaskFinishedNotification,
                                                             Uploader::kUploadTaskStatusChangeNotification}));
        EXPECT_EQ(session.backupTotalNum(), 0);
        EXPECT_EQ(session.backupingNum(), 0);
        EXPECT_TRUE(session.isBackupFinished());
        EXPECT_FALSE(delegate->libraryChangeBackupScan()->isFirstBackFlag());
        application.enterForeground();
    }
}

// A photo counts as uploaded by its address's first record, as a single
// lookup finds it: a first record without a content id leaves it to back up.
TEST_F(QuindleforIpadAppDelegateLibraryTest, TheScanJudgesEachPhotoByItsAddresssFirstRecord) {
    endFirstBackupRun();
    PhotoLibraryFixture::addPhoto("", "a.jpg", testsupport::TestPictures::opaque(0xff0000), "2013:06:01 08:00:00");
    PhotoLibraryFixture::addPhoto("", "b.jpg", testsupport::TestPictures::opaque(0x00ff00), "2013:06:02 08:00:00");
    PhotoLibraryFixture::addPhoto("", "c.jpg", testsupport::TestPictures::opaque(0x0000ff), "2013:06:03 08:00:00");
    ASSERT_TRUE(pump([&] { return savedPhotoURLs().size() == 3; }));
    const std::vector<std::string> urls = savedPhotoURLs();
    // Sets the two fields that the lookup depends on and leaves the rest of the record at its
    // defaults.
    const auto record = [](std::optional<std::string> contentID, const std::string& url) {
        LocalPhotoRecord made;
        made.contentID = std::move(contentID);
        made.photoURL = url;
        return made;
    };
    // The first address has c1 before c3 and counts as uploaded. The second has a record without
    // an id before c2, so it still needs a backup, and the third has no record at all. That makes
    // 2 to back up; if the last record decided, c2 would cover the second photo and the total
    // would be 1.
    session.localPhotoURLArr().replace(
        {record("c1", urls[0]), record(std::nullopt, urls[1]), record("c2", urls[1]), record("c3", urls[0])});
    // Confirms that the single lookup also stops at the first record, so the scan is measured
    // against the same rule.
    ASSERT_EQ(common.isNeedUpload(urls[1]), std::nullopt);

    application.enterBackground();
    libraryChanged();
    // Passes the three-second delay, before which the total would still be 0.
    screenDriver.advance(3.1);
    EXPECT_EQ(session.backupTotalNum(), 2) << "the photo without a content id and the unrecorded one";
}

}  // namespace
}  // namespace velora::app
