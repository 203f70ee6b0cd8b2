// Every photo record whose save was acknowledged survives a kill -9 at any
// moment, and the store opens afterwards: a child records photos in a loop
// and reports each acknowledged save through a pipe until it is killed, at
// a random moment after it reports that it began.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/store/Document.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/stores/PersistentStoreCoordinator.h"
#include "platform/ui/ResourceBundle.h"
#include "support/system/KillSeed.h"
#include "support/system/StartReport.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::KillSeed;
using velora::testsupport::StartReport;
using velora::testsupport::TempDirectory;

namespace {

constexpr const char* kUserAccount = "13800138000";
constexpr int kKills = 12;

[[noreturn]] void recordForever(int acknowledgements, const StartReport& report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    AppContextManagement::shareAppContextManagement().setUserID(kUserAccount);
    // The store opens before the work begins: under load that alone can take
    // longer than the longest life the test gives a child.
    Document::count();
    report.started();
    const std::string prefix = "c" + std::to_string(::getpid()) + "-";
    for (int n = 0;; ++n) {
        const std::string contentID = prefix + std::to_string(n);
        if (!Common::sharedManager().saveContentIDLocal(contentID, "library://" + contentID, "/copy/" + contentID))
            continue;
        const std::string line = contentID + "\n";
        if (::write(acknowledgements, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
    }
}

std::vector<std::string> readLines(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Reads the store as a new process would, without the shared manager, so
// that no open store is inherited by the next child.
std::map<std::string, int> storedContentIDs(const std::string& storeFile) {
    auto model = ManagedObjectModel::modelWithContentsOfFile(
        "QuindlePlanCoreData", std::string(VELORA_RESOURCES_DIR) + "/QuindlePlanCoreData.momd");
    PersistentStoreCoordinator coordinator(model);
    ErrorRef error;
    EXPECT_TRUE(coordinator.addSQLiteStore(storeFile, true, &error)) << (error ? error->description() : "");
    auto rows = coordinator.fetchRows(*model->entity("DocumentEntity"), nullptr);
    EXPECT_TRUE(rows);
    std::map<std::string, int> found;
    if (!rows) return found;
    for (const auto& row : *rows) {
        const auto& contentID = row.values.at("contentID");
        EXPECT_TRUE(contentID && row.values.at("userID") == kUserAccount &&
                    row.values.at("photoURL") == "library://" + *contentID &&
                    row.values.at("picDocumentPath") == "/copy/" + *contentID)
            << "a whole record";
        if (contentID) ++found[*contentID];
    }
    return found;
}

TEST(CommonPhotoStoreCrashTest, AcknowledgedRecordsSurviveKillsAtRandomMoments) {
    std::mt19937 random(KillSeed::chosen("VELORA_CRASH_SEED"));
    std::uniform_int_distribution<int> delayMs(5, 150);

    // A store an earlier test left open would be the one the children inherit.
    Document::deleteStore();
    TempDirectory data;
    Paths::setDataDirectory(data.path().string());
    UserDefaults::resetStandardUserDefaults();
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    const std::string storeFile = Paths::documentsDirectory() + "/quindleplancoredata.sqlite";

    std::set<std::string> acknowledged;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        StartReport report;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            recordForever(pipeFds[1], report);
        }
        ::close(pipeFds[1]);
        const bool began = report.awaitStart(std::chrono::minutes(1));
        // The moment of the kill is what the test varies: real time is the point.
        if (began) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(began) << "the child never began recording";
        for (const std::string& contentID : readLines(pipeFds[0])) acknowledged.insert(contentID);
        ::close(pipeFds[0]);

        const auto stored = storedContentIDs(storeFile);
        for (const std::string& contentID : acknowledged) EXPECT_EQ(stored.count(contentID), 1u) << contentID;
        for (const auto& [contentID, times] : stored) EXPECT_EQ(times, 1) << contentID;
        EXPECT_FALSE(std::filesystem::exists(storeFile + DamagedFile::kSuffix)) << "never set aside";
        if (HasFailure()) return;
    }
    std::cout << acknowledged.size() << " acknowledged saves" << std::endl;
    EXPECT_FALSE(acknowledged.empty()) << "the children got as far as saving";

    UserDefaults::standardUserDefaults().setObject(Value(kUserAccount), Common::kUserNameKey);
    Common::readPhotoURL();
    EXPECT_GE(AppContextManagement::shareAppContextManagement().localPhotoURLArr().count(), acknowledged.size());
    Document::deleteStore();
}

}  // namespace
