// Both transfer queues under kill -9: velora-transfer-probe moves a fixed set
// of uploads and downloads against this process's loopback service and is
// killed (SIGKILL) at random moments, then started again, until a run ends by
// itself. Every file must then be in the cloud, or on the device, once and
// byte-identical, and both queues empty: with the probe resuming stalled
// tasks as a user would, and with nothing but the restore after sign-in
// bringing the work back. The kill moments come from a printed seed
// (VELORA_TRANSFER_KILL_SEED repeats one); VELORA_TRANSFER_KILLS raises the
// number of kills for a longer soak.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/transfers/UploaderArchive.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/KillSeed.h"
#include "support/system/ProgramRun.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr std::int64_t kUploadChunk = 524288;
const std::int64_t kSizes[] = {0, 1, kUploadChunk, kUploadChunk + 1, 3 * kUploadChunk + 1, 3 * 1024 * 1024 + 12345};
constexpr int kDefaultKills = 30;
// A run signs in with about the fewest requests; a kill falls after a random
// number up to the most, so that each run moves the transfers on a little
// (registrations, chunks, address requests, downloads, archive writes).
constexpr int kFewestRequestsBeforeKill = 6;
constexpr int kMostRequestsBeforeKill = 16;
constexpr int kMostMillisecondsAfterRequest = 25;
constexpr auto kRunPatience = std::chrono::minutes(5);

Digest::Sha256 sha256(const Bytes& bytes) { return Digest::sha256(bytes); }

class TransferQueuesKillTest : public ClientLoopbackFixture {
protected:
    struct Source {
        std::string name;
        Digest::Sha256 digest;
        std::int64_t size;
        std::string contentID;
    };
    std::filesystem::path dataFolder;
    std::vector<Source> uploads;
    std::vector<Source> downloads;
    std::vector<std::string> arguments;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        installSignIn();
        dataFolder = folder.path() / "probe";
        std::filesystem::create_directories(folder.path() / "sources");
        std::mt19937 bytesFrom(7);
        for (const std::int64_t size : kSizes) {
            const Bytes up = patterned(static_cast<std::size_t>(size));
            const std::string upName = "up-" + std::to_string(size) + ".bin";
            std::ofstream(folder.path() / "sources" / upName, std::ios::binary)
                .write(reinterpret_cast<const char*>(up.data()), size);
            uploads.push_back({upName, sha256(up), size, ""});

            Bytes down(static_cast<std::size_t>(size));
            for (auto& byte : down) byte = static_cast<std::uint8_t>(bytesFrom());
            const std::string downName = "down-" + std::to_string(size) + ".bin";
            const std::string id = cloud->store().addContent(cloud->store().topCatalogID(), downName, down).value.contentID;
            downloads.push_back({downName, sha256(down), size, id});
        }
        arguments = {CloudSimProcess::programBeside("velora-transfer-probe"), dataFolder.string(), "--account",
                     subscriber.account};
        for (const auto& up : uploads) arguments.insert(arguments.end(), {"--upload", (folder.path() / "sources" / up.name).string()});
        for (const auto& down : downloads) {
            arguments.insert(arguments.end(),
                             {"--download", down.contentID + ":" + std::to_string(down.size) + ":" + down.name});
        }
    }
    void TearDown() override {
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    pid_t startProbe() {
        return ProgramRun::start(arguments, probeVariables());
    }
    static bool ended(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

    // One run killed after `requests` requests and `extra` more; whether it
    // ended by itself with 0 first.
    bool runKilled(std::size_t requests, std::chrono::milliseconds extra) {
        server.recorder().clear();
        const pid_t pid = startProbe();
        int status = 0;
        bool done = false;
        RunLoop::main().runUntil([&] { return (done = ended(pid, status)) || server.recorder().count() >= requests; },
                                 kRunPatience);
        const auto until = std::chrono::steady_clock::now() + extra;
        if (!done) RunLoop::main().runUntil([&] { return (done = ended(pid, status)) || std::chrono::steady_clock::now() >= until; }, kRunPatience);
        if (done) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    int runToEnd() {
        const pid_t pid = startProbe();
        int status = 0;
        if (!RunLoop::main().runUntil([&] { return ended(pid, status); }, kRunPatience)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void expectUploadsInTheCloud(int kills) {
        for (const auto& up : uploads) {
            const auto stored = cloud->store().contentsNamed(up.name);
            // A file the server completes at its registration is registered
            // again when a kill fell just after that answer, once per such
            // kill; bytes that travelled make one copy.
            if (up.size == 0) {
                EXPECT_GE(stored.size(), 1u) << up.name;
                EXPECT_LE(stored.size(), static_cast<std::size_t>(kills) + 1) << up.name;
            } else {
                EXPECT_EQ(stored.size(), 1u) << up.name;
            }
            for (const auto& copy : stored) EXPECT_TRUE(sha256(*copy.bytes) == up.digest) << up.name;
        }
    }
    void expectDownloadsOnTheDevice() {
        const std::filesystem::path documents = dataFolder / "Documents";
        for (const auto& down : downloads) {
            const auto bytes = FileManager::defaultManager().contentsAtPath((documents / down.name).string());
            ASSERT_TRUE(bytes) << down.name;
            EXPECT_TRUE(sha256(*bytes) == down.digest) << down.name;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder)) {
            EXPECT_EQ(entry.path().filename().string().find("_temp"), std::string::npos) << entry.path();
        }
    }
    void expectQueuesEmptyEachFinishedOnce() {
        Paths::setDataDirectory(dataFolder.string());
        AppContextManagement::shareAppContextManagement().setUserID(subscriber.account);
        const DictRef uploaderRoot = TransferQueueArchive(Uploader::kArchiveSuffix, [] { return Dict::make(); }).read();
        ASSERT_TRUE(uploaderRoot);
        const auto uploaded = UploaderArchive::decode(*uploaderRoot);
        ASSERT_TRUE(uploaded);
        EXPECT_TRUE(uploaded->tasks.empty());
        EXPECT_TRUE(uploaded->uploadInfos.empty());
        for (const auto& up : uploads) {
            EXPECT_EQ(std::count_if(uploaded->finished.begin(), uploaded->finished.end(),
                                    [&](const auto& entry) { return entry->saveFileName() == up.name; }),
                      1)
                << up.name;
        }
        const DictRef downloaderRoot = TransferQueueArchive(Downloader::kArchiveSuffix, [] { return Dict::make(); }).read();
        ASSERT_TRUE(downloaderRoot);
        EXPECT_EQ(downloaderRoot->get(Downloader::kDownloadTaskInfosKey).array()->size(), 0u);
        EXPECT_EQ(downloaderRoot->get(Downloader::kDownloadInfosKey).array()->size(), 0u);
        const auto finished =
            TransferQueueArchive::recordsOf<DownloadFinishedTask>(*downloaderRoot, Downloader::kFinishedTaskInfosKey);
        ASSERT_TRUE(finished);
        for (const auto& down : downloads) {
            EXPECT_EQ(std::count_if(finished->begin(), finished->end(),
                                    [&](const auto& entry) { return entry->saveFileName() == down.name; }),
                      1)
                << down.name;
        }
    }
    // Kills runs at random moments, then lets one run to its end and checks
    // what it left.
    void killAtRandomMomentsUntilARunEnds() {
        const unsigned seed = KillSeed::chosen("VELORA_TRANSFER_KILL_SEED");
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> requests(kFewestRequestsBeforeKill, kMostRequestsBeforeKill);
        std::uniform_int_distribution<int> extra(0, kMostMillisecondsAfterRequest);

        const int kills = KillSeed::kills("VELORA_TRANSFER_KILLS", kDefaultKills);
        bool finishedEarly = false;
        int killed = 0;
        for (; killed < kills && !finishedEarly; ++killed) {
            finishedEarly = runKilled(requests(random), std::chrono::milliseconds(extra(random)));
        }
        if (finishedEarly) --killed;
        std::cout << "killed " << killed << " times" << std::endl;
        ASSERT_EQ(runToEnd(), 0) << "seed " << seed;

        SCOPED_TRACE("seed " + std::to_string(seed));
        expectUploadsInTheCloud(killed);
        expectDownloadsOnTheDevice();
        expectQueuesEmptyEachFinishedOnce();
    }
};

TEST_F(TransferQueuesKillTest, EveryTransferEndsOnceAndByteIdenticalAcrossKills) { killAtRandomMomentsUntilARunEnds(); }

// No resume but the session's own after each sign-in: restored tasks come
// back one per queue, the others wait their turn.
TEST_F(TransferQueuesKillTest, TheRestoreAfterSignInAloneBringsEveryTransferToItsEnd) {
    arguments.push_back("--restore-only");
    killAtRandomMomentsUntilARunEnds();
}

}  // namespace
