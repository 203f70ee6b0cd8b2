// A backup killed (kill -9) at random moments and started again, as after a
// crash and a new sign-in, ends with every photo of the album in the cloud
// byte-identical, and a photo recorded as uploaded before a kill is never
// uploaded again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "Classes/session/AppContextManagement.h"
#include "Classes/session/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/Downloader.h"
#include "Classes/session/ImageSynUploadOperation.h"
#include "Classes/session/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/PersistentStoreCoordinator.h"
#include "platform/ui/ResourceBundle.h"
#include "support/ClientLoopbackFixture.h"
#include "support/ForkedChild.h"
#include "support/SamplePhotos.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Also used as the last digit of the day in the photo dates, so it cannot go above 9.
constexpr int kPhotos = 6;
// The session's target folder and the count of copies are both looked up by this suffix, so they
// look at the same place.
constexpr const char* kPhotoFolderSuffix = "00019700101000000043";

// What a signed-in start does: the records and queues read back, the
// transfers restored, the backup started; then it runs until the backup ends.
[[noreturn]] void signInAndBackUp(const std::string& account) {
    Common& common = Common::sharedManager();
    // Comes before the backup starts, because the records tell which photos are already in the
    // cloud.
    Common::readPhotoURL();
    Uploader::sharedUploaderWithTarget().reloadUploadData();
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    common.restoreUpDownloadTaskState(account);
    bool ended = false;
    // Registered before the start, so an early end is not missed. Capturing a local by reference
    // holds, since this function never returns.
    NotificationCenter::defaultCenter().addObserver(&ended, BackupSettings::kBackupFinishReloadUINotification, nullptr,
                                                    [&](const Notification&) { ended = true; });
    common.startBackupOperation();
    // Exit code 0 means that the end was announced within 60 seconds, 3 that it was not. _exit
    // skips destructors and exit handlers, which the child has copied from the test process.
    RunLoop::main().runUntil([&] { return ended; }, std::chrono::seconds(60));
    ::_exit(ended ? 0 : 3);
}

// The test process keeps the server and prepares session and defaults; the forked children start
// from a copy of that state, and what survives a kill is what they wrote to disk or sent to the
// cloud.
class PhotoBackupCrashTest : public ClientLoopbackFixture {
protected:
    std::shared_ptr<ManualNetworkFlagsSource> network;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder.path().string());
        UserDefaults::resetStandardUserDefaults();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        AppContextManagement& session = AppContextManagement::shareAppContextManagement();
        session.setUserID(account());
        session.setGuestUser("1");
        session.setPhotoCatalogID(cloud->store().systemCatalogID(kPhotoFolderSuffix));
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
        defaults.setObject(Value(account()), Common::kUserNameKey);
    }
    void TearDown() override {
        NetworkFlagsSource::install(nullptr);
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    std::string account() const { return cloud->account().mobileNumber(); }
    // The photo addresses the store holds, read as a new process would.
    std::set<std::string> recordedPhotos() const {
        const std::string storeFile = Paths::documentsDirectory() + "/quindleplancoredata.sqlite";
        std::set<std::string> found;
        // A kill can come before the store is created; then nothing is recorded.
        if (!FileManager::defaultManager().fileExists(storeFile)) return found;
        auto model = ManagedObjectModel::modelWithContentsOfFile(
            "QuindlePlanCoreData", std::string(VELORA_RESOURCES_DIR) + "/QuindlePlanCoreData.momd");
        // A coordinator of its own reads the file afresh, so only what was really saved counts.
        PersistentStoreCoordinator coordinator(model);
        EXPECT_TRUE(coordinator.addSQLiteStore(storeFile, true, nullptr));
        const auto rows = coordinator.fetchRows(*model->entity("DocumentEntity"), nullptr);
        for (const auto& row : rows.value_or(decltype(rows)::value_type{})) {
            if (const auto& url = row.values.at("photoURL")) found.insert(*url);
        }
        return found;
    }
    static std::map<std::string, Bytes> photosByAddress() {
        std::map<std::string, Bytes> photos;
        bool listed = false;
        AssetsLibrary().enumerateGroupsWithTypes(
            AssetsGroup::kTypeSavedPhotos,
            [&](const AssetsGroupRef& group, bool&) {
                // A null group marks the end of the listing, and a null asset the end of a group.
                // The error callback also sets listed, so the wait ends either way.
                if (!group) {
                    listed = true;
                    return;
                }
                group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
                    if (asset) photos[asset->defaultRepresentation().url()] = *ImageSynUploadOperation::imageData(asset);
                });
            },
            [&](const ErrorRef&) { listed = true; });
        EXPECT_TRUE(pumpUntil([&] { return listed; }));
        return photos;
    }
    // Compares the bytes and not the names, so a second upload under another name counts too. This
    // needs photos that differ from one another, which the date in each one provides.
    int copiesInTheCloud(const Bytes& bytes) {
        int copies = 0;
        const auto page = cloud->store().list(cloud->store().systemCatalogID(kPhotoFolderSuffix), 1, 1000);
        for (const auto& content : page.value.contents) copies += *content.bytes == bytes ? 1 : 0;
        return copies;
    }
};

TEST_F(PhotoBackupCrashTest, EveryPhotoArrivesAndNoRecordedPhotoIsUploadedAgain) {
    unsigned seed = std::random_device{}();
    // A chosen seed repeats the run times, but the kill itself still falls by the real clock, so
    // the exact point can differ.
    if (const char* chosen = std::getenv("VELORA_CRASH_SEED")) seed = unsigned(std::stoul(chosen));
    std::cout << "PhotoBackupCrashTest seed " << seed << " (set VELORA_CRASH_SEED to repeat)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(50, 1500);
    int kills = 8;
    if (const char* soak = std::getenv("VELORA_CRASH_KILLS")) kills = std::atoi(soak);

    std::vector<Bytes> album;
    for (int n = 1; n <= kPhotos; ++n) {
        const std::string taken = "2013:06:0" + std::to_string(n) + " 08:00:00";
        ASSERT_TRUE(writePhoto(DeviceStorePaths::picturesDirectory() + "/" + std::to_string(n) + ".jpg", taken));
        album.push_back(jpegTakenAt(taken));
    }
    const std::string user = account();
    std::set<std::string> recordedBeforeAKill;
    bool finished = false;
    int killed = 0;
    // With 8 kills there are up to 9 rounds; round 8 has no kill and must finish. A round that
    // finishes before its deadline ends the loop early.
    for (int round = 0; round < kills + 1 && !finished; ++round) {
        const bool lastRound = round == kills;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(runMs(random));
        // Lets the helper ask whether this round's child has sent the server anything yet.
        const std::size_t requestsBefore = server.recorder().count();
        // The moment of the kill is what the test varies: real time is the point.
        const int status = ForkedChild::run(
            [&] { signInAndBackUp(user); },
            [&] { return !lastRound && std::chrono::steady_clock::now() >= deadline; },
            [&] { return server.recorder().count() == requestsBefore; });
        // A killed child fails WIFEXITED, and one that saw no end of the backup gives 3, so just
        // an exit code of 0 counts as finished.
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!finished) {
            ++killed;
            // Read once the child is gone. The sets of the rounds are joined, as a photo recorded
            // early must stay uploaded just once to the end.
            const auto recorded = recordedPhotos();
            recordedBeforeAKill.insert(recorded.begin(), recorded.end());
        }
    }
    ASSERT_TRUE(finished) << "a run without a kill ends";
    std::cout << "killed " << killed << " times, " << recordedBeforeAKill.size() << " photos recorded before a kill"
              << std::endl;
    // At least one copy, not exactly one: a kill between the upload and its record leaves the
    // photo unrecorded, so the next run may send it again. The strict count of 1 below is for
    // photos recorded before a kill.
    for (std::size_t n = 0; n < album.size(); ++n) EXPECT_GE(copiesInTheCloud(album[n]), 1) << "photo " << n + 1;
    EXPECT_EQ(recordedPhotos().size(), album.size());
    // No more children: the library may now be listed here.
    for (const auto& [url, bytes] : photosByAddress()) {
        if (recordedBeforeAKill.contains(url)) {
            EXPECT_EQ(copiesInTheCloud(bytes), 1) << url << " uploaded again";
        }
    }
}

}  // namespace
