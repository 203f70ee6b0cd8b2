// A backup killed (kill -9) at random moments and started again, as after a
// crash and a new sign-in, ends with every photo of the album in the cloud
// byte-identical, and a photo recorded as uploaded before a kill is never
// uploaded again.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/backup/ImageSynUploadOperation.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/PersistentStoreCoordinator.h"
#include "platform/ui/ResourceBundle.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/ForkedChild.h"
#include "support/system/KillSeed.h"
#include "support/stores/SamplePhotos.h"
#include "support/stores/SavedPhotos.h"
#include "support/system/StartReport.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr int kPhotos = 6;
constexpr const char* kMyPicturesSuffix = "00019700101000000043";

// What a signed-in start does: the records and queues read back, the
// transfers restored, the backup started (and reported: under load the
// reading back alone can take longer than the longest life the test gives a
// child); then it runs until the backup ends.
[[noreturn]] void signInAndBackUp(const std::string& account, const StartReport& report) {
    Common& common = Common::sharedManager();
    Common::readPhotoURL();
    Uploader::sharedUploaderWithTarget().reloadUploadData();
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    common.restoreUpDownloadTaskState(account);
    bool ended = false;
    NotificationCenter::defaultCenter().addObserver(&ended, BackupSettings::kBackupFinishReloadUINotification, nullptr,
                                                    [&](const Notification&) { ended = true; });
    common.startBackupOperation();
    report.started();
    RunLoop::main().runUntil([&] { return ended; }, std::chrono::seconds(60));
    ::_exit(ended ? 0 : 3);
}

class PhotoBackupCrashTest : public ClientLoopbackFixture {
protected:
    std::shared_ptr<ManualNetworkFlagsSource> network;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        // The children inherit the records store, open on an earlier test's folder if one left it so.
        Document::deleteStore();
        Paths::setDataDirectory(folder.path().string());
        UserDefaults::resetStandardUserDefaults();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        network = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
        AppContextManagement& session = AppContextManagement::shareAppContextManagement();
        session.setUserID(account());
        session.setGuestUser("1");
        session.setPhotoCatalogID(cloud->store().systemCatalogID(kMyPicturesSuffix));
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setInteger(1, BackupSettings::kAutomaticSynchronizationKey);
        defaults.setObject(Value(account()), Common::kUserNameKey);
    }
    void TearDown() override {
        Document::deleteStore();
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
        if (!FileManager::defaultManager().fileExists(storeFile)) return found;
        auto model = ManagedObjectModel::modelWithContentsOfFile(
            "QuindlePlanCoreData", std::string(VELORA_RESOURCES_DIR) + "/QuindlePlanCoreData.momd");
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
        for (const auto& photo : savedPhotos()) {
            photos[photo->defaultRepresentation().url()] = *ImageSynUploadOperation::imageData(photo);
        }
        return photos;
    }
    int copiesInTheCloud(const Bytes& bytes) {
        int copies = 0;
        const auto page = cloud->store().list(cloud->store().systemCatalogID(kMyPicturesSuffix), 1, 1000);
        for (const auto& content : page.value.contents) copies += *content.bytes == bytes ? 1 : 0;
        return copies;
    }
};

TEST_F(PhotoBackupCrashTest, EveryPhotoArrivesAndNoRecordedPhotoIsUploadedAgain) {
    std::mt19937 random(KillSeed::chosen("VELORA_CRASH_SEED"));
    std::uniform_int_distribution<int> runMs(50, 1500);
    const int kills = KillSeed::kills("VELORA_CRASH_KILLS", 8);

    std::vector<Bytes> album;
    for (int n = 1; n <= kPhotos; ++n) {
        const std::string taken = "2013:06:0" + std::to_string(n) + " 08:00:00";
        ASSERT_TRUE(writePhoto(DeviceStorePaths::picturesDirectory() + "/" + std::to_string(n) + ".jpg", taken));
        album.push_back(jpegTakenAt(taken));
    }
    const std::string user = account();
    // A kill between an upload's end and its record sends the photo once more,
    // so copies made before the record are allowed; none after it. Copies of
    // every album photo are kept for the round in which a photo is first seen
    // recorded, as the addresses can only be matched to the bytes at the end.
    std::map<std::string, std::vector<int>> copiesWhenFirstRecorded;
    bool finished = false;
    int killed = 0;
    for (int round = 0; round < kills + 1 && !finished; ++round) {
        const bool lastRound = round == kills;
        const auto runFor = std::chrono::milliseconds(runMs(random));
        const std::size_t requestsBefore = server.recorder().count();
        StartReport report;
        // The moment of the kill is what the test varies: real time is the point.
        const int status = ForkedChild::run(
            [&] { signInAndBackUp(user, report); },
            [&] {
                const auto began = report.startedAt();
                return !lastRound && began && std::chrono::steady_clock::now() >= *began + runFor;
            },
            [&] { return server.recorder().count() == requestsBefore; });
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!finished) {
            ++killed;
            std::vector<int> copies;
            for (const auto& bytes : album) copies.push_back(copiesInTheCloud(bytes));
            for (const auto& url : recordedPhotos()) copiesWhenFirstRecorded.try_emplace(url, copies);
        }
    }
    ASSERT_TRUE(finished) << "a run without a kill ends";
    std::cout << "killed " << killed << " times, " << copiesWhenFirstRecorded.size() << " photos recorded before a kill"
              << std::endl;
    for (std::size_t n = 0; n < album.size(); ++n) EXPECT_GE(copiesInTheCloud(album[n]), 1) << "photo " << n + 1;
    EXPECT_EQ(recordedPhotos().size(), album.size());
    // No more children: the library may now be listed here.
    const auto photos = photosByAddress();
    EXPECT_EQ(photos.size(), album.size());
    for (const auto& [url, bytes] : photos) {
        const auto recorded = copiesWhenFirstRecorded.find(url);
        if (recorded == copiesWhenFirstRecorded.end()) continue;
        const auto n = std::find(album.begin(), album.end(), bytes) - album.begin();
        EXPECT_EQ(copiesInTheCloud(bytes), recorded->second.at(n)) << url << " uploaded again";
    }
}

}  // namespace
