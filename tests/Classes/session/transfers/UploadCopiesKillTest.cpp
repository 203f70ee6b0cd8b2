// Upload copies under kill -9: a child process makes copies for upload,
// queues them (deferred, without network) and deletes some, round after
// round, until it is killed at a random moment. Read back afterwards, the
// queue finds every file it names, and every copy on disk is one it names:
// a copy killed before its upload was queued goes, with its thumbnail.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/foundation/Paths.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadCopies.h"
#include "Classes/session/transfers/Uploader.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::KilledWriter;
using velora::testsupport::TempDirectory;

namespace {

constexpr const char* kUser = "13900000017";
constexpr const char* kPrefix = "copy-";
constexpr int kKills = 10;

std::string copyPath(int kill, int round, const char* suffix) {
    return Paths::documentsDirectory() + "/" + kPrefix + std::to_string(kill) + "-" + std::to_string(round) + suffix;
}

// One round of the child: a copy and its thumbnail made for upload and
// queued; every third round the copy of the round before is deleted.
void makeAndQueue(const std::shared_ptr<Uploader>& queue, int kill, int round) {
    const std::string path = copyPath(kill, round, ".mov");
    UploadCopies::shared().willMake(path, copyPath(kill, round, ".png"));
    std::ofstream(path, std::ios::binary) << std::string(64 * 1024, 'm');
    std::ofstream(copyPath(kill, round, ".png"), std::ios::binary) << "thumbnail";
    auto info = std::make_shared<UploadInfo>(kUser, std::nullopt, "", nullptr, TransferTypeVideo);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, path.substr(path.rfind('/') + 1), ""));
    queue->addUploadInfo(info);
    queue->upload();
    if (round % 3 == 0) queue->deleteOfflineTask(copyPath(kill, round - 1, ".mov"));
}

std::set<std::string> namedBy(const Uploader& queue) {
    std::set<std::string> named;
    for (const auto& task : queue.uploadTasks()) named.insert(task->filePath());
    for (const auto& info : queue.uploadInfos()) {
        for (const auto& path : info->filePaths()) named.insert(path);
    }
    for (const auto& [path, info] : queue.offlineUploadInfo()) named.insert(path);
    return named;
}

TEST(UploadCopiesKillTest, ACopyNoUploadNamesAfterAKillGoesAndNoNamedCopyIsLost) {
    TempDirectory data;
    Paths::setDataDirectory(data.path().string());
    std::filesystem::create_directories(Paths::documentsDirectory());
    AppContextManagement::shareAppContextManagement().setUserID(kUser);
    AppContextManagement::shareAppContextManagement().setGuestUser("1");
    const auto network = ManualNetworkFlagsSource::install(0);

    for (int kill = 0; kill < kKills; ++kill) {
        std::shared_ptr<Uploader> childQueue;
        KilledWriter::killWhileWriting(
            [&childQueue, kill](int round) {
                if (!childQueue) {
                    childQueue = std::make_shared<Uploader>();
                    childQueue->reloadUploadData();
                }
                makeAndQueue(childQueue, kill, round);
            },
            std::chrono::milliseconds(200));

        auto queue = std::make_shared<Uploader>();
        queue->reloadUploadData();
        const std::set<std::string> named = namedBy(*queue);
        for (const auto& path : named) EXPECT_TRUE(std::filesystem::exists(path)) << path << " after kill " << kill;
        for (const auto& entry : std::filesystem::directory_iterator(Paths::documentsDirectory())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(kPrefix)) continue;
            std::string movie = entry.path().string();
            movie.replace(movie.size() - 4, 4, ".mov");
            EXPECT_TRUE(named.contains(movie)) << name << " after kill " << kill;
        }
    }
    NetworkFlagsSource::install(nullptr);
    AppContextManagement::shareAppContextManagement().setGuestUser(std::nullopt);
    AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
    Paths::setDataDirectory("");
}

}  // namespace
