// An upload into a folder listed to its first page, killed with the process:
// velora-crash-probe lists a folder of 49 files as the file manager opens
// it (stored as the application goes to the background and back), starts a
// large upload into it and is killed (SIGKILL) once a random number of its
// chunks has reached this process's loopback service. The next life reads
// the stored tree and the queue back, resumes the upload, pages the folder
// on to its end and prints it: each of the service's 50 files is listed
// once. The kill moments come from a printed seed, which
// VELORA_PAGED_KILL_SEED repeats; VELORA_PAGED_KILLS sets how many lives
// are killed, each with a folder and a device of its own.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/KillSeed.h"
#include "support/system/ProgramRun.h"
#include "testserver/CloudService.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr int kListedFiles = 49;
constexpr std::int64_t kChunks = 12;
const std::int64_t kUploadSize = kChunks * Uploader::kChunkSize + 4321;
constexpr int kDefaultKills = 3;
constexpr auto kLifePatience = std::chrono::minutes(3);

class PagedFolderUploadKillTest : public ClientLoopbackFixture {
protected:
    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        installSignIn();
    }
    void TearDown() override {
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    std::string folderOf49(const std::string& name) {
        auto& disk = cloud->store();
        const std::string id = disk.createCatalog(disk.topCatalogID(), name).value.catalogID;
        for (int i = 0; i < kListedFiles; ++i) disk.addContent(id, "f" + std::to_string(i) + ".txt", Bytes{1});
        return id;
    }
    // A file of its own for each life: one the service held already would
    // be complete at its registration.
    std::filesystem::path largeFile(int life) const {
        const auto path = folder.path() / ("large-" + std::to_string(life) + ".bin");
        Bytes bytes = patterned(static_cast<std::size_t>(kUploadSize));
        bytes[0] = static_cast<std::uint8_t>(life);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kUploadSize);
        return path;
    }
    std::vector<std::string> probe(const std::filesystem::path& device, const std::string& folderID,
                                   const std::filesystem::path& upload) const {
        return {CloudSimProcess::programBeside("velora-crash-probe"),
                device.string(),
                "--account",
                subscriber.account,
                "--folder",
                folderID,
                "--upload",
                upload.string()};
    }
    std::vector<std::string> variables() const {
        std::vector<std::string> all = probeVariables();
        all.push_back("VELORA_HEADLESS=1");
        return all;
    }
    std::size_t chunksArrived() { return requestsTo(velora::testserver::CloudService::kUploadPath).size(); }

    static bool ended(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

    // A life killed once `chunks` chunks of the upload have reached the
    // service; whether it ended by itself first.
    bool liveKilledAfter(const std::vector<std::string>& arguments, std::size_t chunks) {
        server.recorder().clear();
        const pid_t pid = ProgramRun::start(arguments, variables());
        int status = 0;
        bool done = false;
        RunLoop::main().runUntil([&] { return (done = ended(pid, status)) || chunksArrived() >= chunks; },
                                 kLifePatience);
        if (done) return true;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    // The ids a life left to its end printed on its "entries" line; it must end with 0.
    std::vector<std::string> liveToEnd(const std::vector<std::string>& arguments) {
        const std::string printed = ProgramRun::printed(arguments, variables());
        std::istringstream lines(printed);
        std::vector<std::string> ids;
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("entries")) continue;
            std::istringstream words(line.substr(std::string("entries").size()));
            for (std::string id; words >> id;) ids.push_back(id);
        }
        return ids;
    }
    void expectEachFileListedOnce(const std::string& folderID, std::vector<std::string> listed) {
        std::vector<std::string> onService;
        for (const auto& content : cloud->store().list(folderID, 1, 0).value.contents) {
            onService.push_back(content.contentID);
        }
        ASSERT_EQ(onService.size(), static_cast<std::size_t>(kListedFiles + 1)) << "the upload is in the folder";
        std::sort(onService.begin(), onService.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, onService);
    }
};

TEST_F(PagedFolderUploadKillTest, AnUploadKilledAndResumedIsListedOnceAsTheFolderPagesOn) {
    const unsigned seed = KillSeed::chosen("VELORA_PAGED_KILL_SEED");
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // At least one chunk on the service, and at least one still to send.
    std::uniform_int_distribution<std::size_t> chunks(2, kChunks);
    const int kills = KillSeed::kills("VELORA_PAGED_KILLS", kDefaultKills);
    for (int life = 0; life < kills; ++life) {
        const std::string name = "paged-" + std::to_string(life);
        const std::string folderID = folderOf49(name);
        const auto upload = largeFile(life);
        const auto arguments = probe(folder.path() / name, folderID, upload);
        const std::size_t killedAfter = chunks(random);
        SCOPED_TRACE(name + " killed after " + std::to_string(killedAfter) + " chunks");
        std::cout << name << ": killed after " << killedAfter << " chunks" << std::endl;
        ASSERT_FALSE(liveKilledAfter(arguments, killedAfter)) << "the life ended before the kill";
        ASSERT_TRUE(cloud->store().contentsNamed(upload.filename().string()).empty()) << "the upload was cut short";
        expectEachFileListedOnce(folderID, liveToEnd(arguments));
    }
}

}  // namespace
