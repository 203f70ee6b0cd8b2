// The uploaded-photo records of Common over the real store file.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/Common.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/store/SynchTask.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/stores/AssetsGroup.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/ui/ResourceBundle.h"
#include "support/stores/SamplePhotos.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;
using velora::testsupport::writePhoto;

namespace {

constexpr const char* kAccount = "13800138000";

class CommonPhotoStoreTest : public ::testing::Test {
protected:
    // Members are destroyed after TearDown, so this folder still exists while TearDown deletes the
    // store inside it.
    TempDirectory data;
    Common& common = Common::sharedManager();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();

    void SetUp() override {
        // The data directory is set first because the store file and the copies are placed beneath
        // it.
        Paths::setDataDirectory(data.path().string());
        // An earlier test's store may still be open on its own folder.
        Document::deleteStore();
        // Fresh defaults hold no remembered account, so a test that loads records has to call
        // signIn first.
        UserDefaults::resetStandardUserDefaults();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        session.setUserID(kAccount);
        // The list belongs to the shared session and outlives a test, so records left by the
        // previous one are dropped here.
        session.localPhotoURLArr().replace({});
        // The backup restarts only when no download waits: an earlier test's queue must not count.
        Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    }
    void TearDown() override {
        Document::deleteStore();
        Clock::install(nullptr);
    }

    // Stores one record for the account and leaves the session on that account. The path is only
    // recorded; no picture file is created. A failed assertion ends this helper, not the calling
    // test.
    void saveAs(const std::string& account, const std::string& contentID, const std::string& url = "library://x") {
        session.setUserID(account);
        ASSERT_TRUE(common.saveContentIDLocal(contentID, url, documents(contentID + ".png")));
    }
    static std::string documents(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }
    // Sets the remembered account, which decides whose records readPhotoURL loads. It is separate
    // from the session's user ID, which is stamped on new records.
    static void signIn(const std::string& account) {
        UserDefaults::standardUserDefaults().setObject(Value(account), Common::kUserNameKey);
    }
    std::vector<std::string> listedContentIDs() const {
        std::vector<std::string> ids;
        // A record without a content ID shows up as "(null)", so it fails a comparison visibly and
        // keeps its place in the order.
        for (const LocalPhotoRecord& record : session.localPhotoURLArr().records())
            ids.push_back(record.contentID.value_or("(null)"));
        return ids;
    }
};

TEST_F(CommonPhotoStoreTest, TheSignedInUsersThreeRecordsAreLoadedAndNoOtherUsers) {
    saveAs("13900139000", "other1");
    saveAs(kAccount, "c1");
    saveAs("13900139000", "other2");
    saveAs(kAccount, "c2");
    saveAs(kAccount, "c3");
    // This account is kAccount without its last digit, so a match on a mere prefix would add a
    // fourth record.
    saveAs("1380013800", "prefix");

    // The session is still on "1380013800" from the last save, so the three records below prove
    // that loading goes by the remembered account.
    signIn(kAccount);
    Common::readPhotoURL();
    EXPECT_EQ(listedContentIDs(), (std::vector<std::string>{"c1", "c2", "c3"}));
    for (const LocalPhotoRecord& record : session.localPhotoURLArr().records()) {
        EXPECT_EQ(record.userID, kAccount);
        // A permanent object ID shows that the record came from the store and was not just created
        // in memory.
        EXPECT_FALSE(record.objectID.isTemporary());
    }
}

TEST_F(CommonPhotoStoreTest, WithoutARememberedAccountTheListStaysEmpty) {
    saveAs(kAccount, "c1");
    // Saving has already put c1 in the list, so this load must also empty it when no account is
    // remembered.
    Common::readPhotoURL();
    EXPECT_EQ(session.localPhotoURLArr().count(), 0u);
}

// Each account contains quotes, SQL, a format placeholder or an attribute name, and must be
// treated as plain text. The account doubles as the photo address, so the address lookup meets the
// same strings. For i = 3, "%@" must find "hostile3" alone.
TEST_F(CommonPhotoStoreTest, AccountsHoldingQuotesAndSqlAreStoredAndFoundLiterally) {
    const std::vector<std::string> accounts = {
        "a' OR '1'='1",
        "x\"; DROP TABLE \"DocumentEntity\"; --",
        "' OR 1=1 --",
        "%@",
        "userID",
        "13800138000' UNION SELECT * FROM DocumentEntity --",
    };
    saveAs(kAccount, "innocent");
    for (std::size_t i = 0; i < accounts.size(); ++i) saveAs(accounts[i], "hostile" + std::to_string(i), accounts[i]);

    for (std::size_t i = 0; i < accounts.size(); ++i) {
        signIn(accounts[i]);
        Common::readPhotoURL();
        EXPECT_EQ(listedContentIDs(), std::vector<std::string>{"hostile" + std::to_string(i)}) << accounts[i];
        EXPECT_EQ(common.isNeedUpload(accounts[i]), "hostile" + std::to_string(i)) << accounts[i];
    }
    // Six such accounts plus "innocent" make seven records; fewer would mean that one of the
    // strings had altered the table.
    EXPECT_EQ(Document::count(), accounts.size() + 1) << "every record still stored";
    signIn(kAccount);
    Common::readPhotoURL();
    EXPECT_EQ(listedContentIDs(), std::vector<std::string>{"innocent"});
}

TEST_F(CommonPhotoStoreTest, ALookupAnswersTheFirstRecordOfAnAddress) {
    saveAs(kAccount, "first", "assets-library://asset/asset.JPG?id=1&ext=JPG");
    saveAs(kAccount, "second", "assets-library://asset/asset.JPG?id=1&ext=JPG");
    EXPECT_EQ(common.isNeedUpload("assets-library://asset/asset.JPG?id=1&ext=JPG"), "first");
    // Only one digit of the id differs, so the whole address has to be compared, query included.
    EXPECT_EQ(common.isNeedUpload("assets-library://asset/asset.JPG?id=2&ext=JPG"), std::nullopt);

    signIn(kAccount);
    Common::readPhotoURL();
    EXPECT_EQ(common.isNeedUpload("assets-library://asset/asset.JPG?id=1&ext=JPG"), "first") << "after a reload";
}

TEST_F(CommonPhotoStoreTest, ARecordThatCannotBeSavedStaysInTheList) {
    EXPECT_EQ(Document::count(), 0u);
    // Detaching the store file leaves the context usable but makes the next save fail.
    Document::managedObjectContextManager()->persistentStoreCoordinator()->removeStore();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(common.saveContentIDLocal("c1", "library://1", documents("c1.png")));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Unresolved error"), std::string::npos);
    // The lookup reads the list in memory, which gained the record although the save returned
    // false.
    EXPECT_EQ(common.isNeedUpload("library://1"), "c1");
}

TEST_F(CommonPhotoStoreTest, ARecordLeavesTheStoreOnlyWhenItsLocalCopyIsRemoved) {
    saveAs(kAccount, "copied");
    saveAs(kAccount, "uncopied");
    // Only "copied" gets a real file; the path of "uncopied" points at nothing.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(documents("copied.png"), std::string_view("png")));

    common.deletePhotoURLModel("copied");
    common.deletePhotoURLModel("uncopied");
    // An ID that matches no record must pass without effect.
    common.deletePhotoURLModel("unknown");

    // Both records leave the list, but only the one whose file was removed leaves the store, so
    // the reload below brings "uncopied" back.
    EXPECT_EQ(session.localPhotoURLArr().count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(documents("copied.png")));
    signIn(kAccount);
    Common::readPhotoURL();
    EXPECT_EQ(listedContentIDs(), std::vector<std::string>{"uncopied"});
}

// The address of the newest photo of the saved photos, as the library lists them.
std::string newestPhotoURL() {
    // Each asset overwrites the last, so the final one listed remains. A null asset or group marks
    // the end of an enumeration and is skipped. The groups arrive through the run loop, hence the
    // wait of up to ten seconds.
    std::string newest;
    bool listed = false;
    AssetsLibrary().enumerateGroupsWithTypes(
        AssetsGroup::kTypeSavedPhotos,
        [&](const AssetsGroupRef& group, bool&) {
            if (!group) return;
            group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
                if (asset) newest = asset->defaultRepresentation().url();
            });
            listed = true;
        },
        [](const ErrorRef&) {});
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return listed; }, std::chrono::seconds(10)));
    return newest;
}

TEST_F(CommonPhotoStoreTest, APictureSavedIntoTheLibraryIsRecordedASecondLaterAsTheNewestPhoto) {
    // The manual clock has to be in place before the lookup is scheduled, or the delay would run
    // in real time.
    auto clock = ManualClock::install();
    const std::string pictures = DeviceStorePaths::picturesDirectory();
    // This photo is written first but dated eleven days later than the other, so file order and
    // date order disagree.
    ASSERT_TRUE(writePhoto(pictures + "/saved.jpg", "2013:06:12 08:00:00"));
    ASSERT_TRUE(writePhoto(pictures + "/older.jpg", "2013:06:01 08:00:00"));
    const std::string newest = newestPhotoURL();
    ASSERT_NE(newest.find("&ext=JPG"), std::string::npos) << newest;
    // The task ties c9 to a token; recording the photo under c9 should make that token the user's
    // sync token, as checked below.
    auto synch = SynchTask::newEntity();
    synch->setContentID("c9");
    synch->setNewSyncToken("token9");
    ASSERT_TRUE(SynchTask::commit());

    // A backup run that stopped for a download starts again once the photo is recorded.
    UserDefaults::standardUserDefaults().setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
    session.setDownloadTaskingStartBackup(true);
    int restarts = 0;
    // The address of the counter serves as the observer's identity, and the same address removes
    // it again.
    NotificationCenter::defaultCenter().addObserver(&restarts, Uploader::kReBackupDoNotification, nullptr,
                                                    [&](const Notification&) { ++restarts; });

    common.getPhotoURLFromPhotosAlbum("c9", documents("c9.jpg"));
    // Nothing may be recorded before the delay has passed on the clock.
    EXPECT_EQ(session.localPhotoURLArr().count(), 0u);
    clock->advanceSeconds(Common::kSavedPhotoLookupDelay);
    // Advancing the clock only makes the lookup due; its result still arrives through the run
    // loop.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return session.localPhotoURLArr().count() > 0; },
                                         std::chrono::seconds(10)));

    EXPECT_EQ(common.isNeedUpload(newest), "c9");
    const LocalPhotoRecord record = session.localPhotoURLArr().records().front();
    EXPECT_EQ(record.picDocumentPath, documents("c9.jpg"));
    EXPECT_EQ(record.userID, kAccount);
    EXPECT_EQ(common.getUserSyncToken(), "token9");
    NotificationCenter::defaultCenter().removeObserver(&restarts);
    // One recorded photo restarts the backup exactly once and clears the flag that asked for it,
    // so a later photo would not restart it again.
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(session.downloadTaskingStartBackup());
    signIn(kAccount);
    Common::readPhotoURL();
    EXPECT_EQ(listedContentIDs(), std::vector<std::string>{"c9"}) << "stored";
}

// The counting template needs nothing from a task but isBackUpTask, so this stub can stand in for
// a real one.
struct TaskStub {
    bool backup;
    bool isBackUpTask() const { return backup; }
};

TEST(CommonCorrectionOfQueryResultsTest, CountsTheTasksThatAreNoBackup) {
    const auto task = [](bool backup) { return std::make_shared<TaskStub>(TaskStub{backup}); };
    const std::vector<std::shared_ptr<TaskStub>> empty;
    const std::vector<std::shared_ptr<TaskStub>> mixed = {task(true), task(false), task(true)};
    // A bare nullptr gives the compiler no type to deduce, so the task type is spelled out here. A
    // null list counts as zero, like an empty one.
    EXPECT_EQ(Common::correctionOfQueryResults<TaskStub>(nullptr), 0);
    EXPECT_EQ(Common::correctionOfQueryResults(&empty), 0);
    // Of the three tasks only the middle one is no backup, so the result is 1.
    EXPECT_EQ(Common::correctionOfQueryResults(&mixed), 1);
}

}  // namespace
