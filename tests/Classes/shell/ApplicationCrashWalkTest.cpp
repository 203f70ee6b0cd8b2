// The application killed in the middle: velora-crash-probe lives the user's
// day (the settings change, the contact backup, uploads and downloads, and
// in the longer form the sign-in) against this process's loopback service
// and is killed (SIGKILL) at a random moment of one activity after another;
// after each kill a life without a network shows what came back, and
// nothing that had come back before may be gone, nor a queued transfer's
// progress go back. A last life then runs to
// its end: the session, the settings, the play list, the folder tree and
// empty queues come back, every transfer ends with the server's bytes, and
// the cloud book holds each contact once. Three kills by default;
// VELORA_CRASH_KILLS sets another number (scripts/test --long sets it). The
// kill moments come from a printed seed, which VELORA_CRASH_SEED repeats.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AddressBook.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/core/AppContextManagement.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/KillSeed.h"
#include "support/system/ProgramRun.h"

using namespace velora::app;
using namespace velora::testsupport;
using namespace velora::platform::stores;

namespace {

const std::int64_t kSizes[] = {Uploader::kChunkSize + 1, 3 * Uploader::kChunkSize + 1};
constexpr int kContacts = 12;
constexpr int kDefaultKills = 3;
constexpr const char* kTripFolder = "旅行";
constexpr auto kLifePatience = std::chrono::minutes(3);

// An activity as velora-crash-probe tells it when it begins, and how long
// after that a kill may fall: a settings change is over in a moment,
// transfers take a while. The kills go down the list and round again, so
// the short form's three spare the sign-in.
struct Activity {
    const char* told;
    std::chrono::milliseconds within;
};
const Activity kActivities[] = {{"changing settings", std::chrono::milliseconds(20)},
                                {"backing up contacts", std::chrono::milliseconds(150)},
                                {"transferring", std::chrono::milliseconds(1500)},
                                {"signing in", std::chrono::milliseconds(600)}};
// The play list every life of the probe keeps.
constexpr const char* kPlayList = "清晨.mp3 evening.mp3 夜曲.mp3";

std::string contactName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "Crash-%02d", index);
    return name;
}

// What a life without a network printed: the text after each line's key.
using Seen = std::map<std::string, std::string>;

class ApplicationCrashWalkTest : public ClientLoopbackFixture {
protected:
    std::filesystem::path dataFolder;
    std::map<std::string, Bytes> uploads;
    std::map<std::string, Bytes> downloads;
    std::vector<std::string> arguments;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        installSignIn();
        dataFolder = folder.path() / "device";
        const auto sources = folder.path() / "sources";
        std::filesystem::create_directories(sources);
        cloud->store().createCatalog(cloud->store().topCatalogID(), kTripFolder);
        arguments = {CloudSimProcess::programBeside("velora-crash-probe"), dataFolder.string(), "--account",
                     subscriber.account};
        std::mt19937 bytesFrom(11);
        for (const std::int64_t size : kSizes) {
            const std::string up = "up-" + std::to_string(size) + ".bin";
            uploads[up] = patterned(static_cast<std::size_t>(size));
            std::ofstream(sources / up, std::ios::binary)
                .write(reinterpret_cast<const char*>(uploads[up].data()), size);
            arguments.insert(arguments.end(), {"--upload", (sources / up).string()});

            const std::string down = "down-" + std::to_string(size) + ".bin";
            Bytes bytes(static_cast<std::size_t>(size));
            for (auto& byte : bytes) byte = static_cast<std::uint8_t>(bytesFrom());
            const std::string id = cloud->store().addContent(cloud->store().topCatalogID(), down, bytes).value.contentID;
            downloads[down] = bytes;
            arguments.insert(arguments.end(), {"--download", id + ":" + std::to_string(size) + ":" + down});
        }
        fillDeviceBook();
    }
    void TearDown() override {
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    void fillDeviceBook() {
        Paths::setDataDirectory(dataFolder.string());
        auto book = AddressBook::create();
        ASSERT_TRUE(book);
        for (int i = 0; i < kContacts; ++i) {
            RecordRef person = AddressBookRecord::createPerson();
            ASSERT_TRUE(person->setValue(AB::kPersonFirstNameProperty, contactName(i)));
            ASSERT_TRUE(book->addRecord(person));
        }
        ASSERT_TRUE(book->save());
        Paths::setDataDirectory("");
    }

    std::vector<std::string> variables() const {
        std::vector<std::string> all = probeVariables();
        all.push_back("VELORA_HEADLESS=1");
        return all;
    }
    static bool ended(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }
    static void kill9(pid_t pid) {
        int status = 0;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    // A life killed `delay` after it told `activity`; whether it ended by
    // itself with 0 first.
    bool liveKilledDuring(const Activity& activity, std::chrono::milliseconds delay) {
        FILE* output = nullptr;
        const pid_t pid = ProgramRun::startReadingOutput(arguments, variables(), output);
        const int fd = fileno(output);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::string told;
        int status = 0;
        bool done = false;
        const auto toldActivity = [&] {
            char buffer[512];
            for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
                told.append(buffer, static_cast<std::size_t>(got));
            }
            return told.find(std::string(activity.told) + "\n") != std::string::npos;
        };
        RunLoop::main().runUntil([&] { return (done = ended(pid, status)) || toldActivity(); }, kLifePatience);
        const auto until = std::chrono::steady_clock::now() + delay;
        // Read on, so that a full pipe never holds the life still.
        if (!done) {
            RunLoop::main().runUntil(
                [&] {
                    toldActivity();
                    return (done = ended(pid, status)) || std::chrono::steady_clock::now() >= until;
                },
                kLifePatience);
        }
        fclose(output);
        if (done) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        kill9(pid);
        return false;
    }
    // The exit status of a life left to its end.
    int liveToEnd() {
        const pid_t pid = ProgramRun::start(arguments, variables());
        int status = 0;
        if (!RunLoop::main().runUntil([&] { return ended(pid, status); }, kLifePatience)) {
            kill9(pid);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Seen look() {
        std::vector<std::string> command = arguments;
        command.push_back("--look");
        Seen seen;
        std::istringstream lines(ProgramRun::printed(command, variables()));
        for (std::string text; std::getline(lines, text);) {
            for (const char* key :
                 {"account", "wifi-only", "play list", "folders", "uploads", "downloads", "progress"}) {
                const std::string prefix = std::string(key) + " ";
                if (text.starts_with(prefix)) seen[key] = text.substr(prefix.size());
                else if (text == key) seen[key] = "";
            }
        }
        return seen;
    }

    static bool showsTrip(const Seen& seen) {
        return (" " + seen.at("folders") + " ").find(std::string(" ") + kTripFolder + " ") != std::string::npos;
    }
    static int finished(const std::string& queue) {
        return std::atoi(queue.substr(queue.find(" pending ") + 9).c_str());
    }

    // Each queued task's share done, by queue and local task id.
    static std::map<std::string, double> progress(const Seen& seen) {
        std::map<std::string, double> shares;
        std::istringstream entries(seen.at("progress"));
        for (std::string entry; entries >> entry;) {
            const auto equals = entry.find('=');
            shares[entry.substr(0, equals)] = std::atof(entry.substr(equals + 1).c_str());
        }
        return shares;
    }

    // What a kill may not take back: each thing that had come back before.
    static void expectNothingLost(const Seen& before, const Seen& after) {
        ASSERT_EQ(after.size(), 7u);
        const std::string list = after.at("play list");
        EXPECT_TRUE(list.empty() || list == kPlayList) << list;
        if (before.at("account") != "-") {
            EXPECT_EQ(after.at("account"), before.at("account"));
        }
        if (before.at("wifi-only") == "1") {
            EXPECT_EQ(after.at("wifi-only"), "1");
        }
        if (!before.at("play list").empty()) {
            EXPECT_EQ(list, before.at("play list"));
        }
        if (showsTrip(before)) {
            EXPECT_TRUE(showsTrip(after)) << after.at("folders");
        }
        for (const char* queue : {"uploads", "downloads"}) {
            EXPECT_GE(finished(after.at(queue)), finished(before.at(queue))) << queue;
        }
        const auto shares = progress(after);
        for (const auto& [task, share] : progress(before)) {
            const auto kept = shares.find(task);
            if (kept != shares.end()) {
                EXPECT_GE(kept->second, share) << task;
            }
        }
    }

    void expectTheServersBytes() {
        for (const auto& [name, bytes] : uploads) {
            const auto stored = cloud->store().contentsNamed(name);
            ASSERT_EQ(stored.size(), 1u) << name;
            EXPECT_TRUE(*stored.front().bytes == bytes) << name;
        }
        for (const auto& [name, bytes] : downloads) {
            const auto kept = FileManager::defaultManager().contentsAtPath((dataFolder / "Documents" / name).string());
            ASSERT_TRUE(kept) << name;
            EXPECT_TRUE(*kept == bytes) << name;
        }
    }
    void expectEachContactOnce() {
        const auto& book = contacts->book().contacts();
        EXPECT_EQ(book.size(), static_cast<std::size_t>(kContacts));
        for (int i = 0; i < kContacts; ++i) {
            const std::string name = contactName(i);
            EXPECT_EQ(std::count_if(book.begin(), book.end(),
                                    [&](const auto& contact) { return contact.vcard.find(name) != std::string::npos; }),
                      1)
                << name;
        }
    }
};

TEST_F(ApplicationCrashWalkTest, KilledInTheMiddleOfEachActivityItLosesNothing) {
    const unsigned seed = KillSeed::chosen("VELORA_CRASH_SEED");
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    Seen before = look();
    EXPECT_EQ(before.at("account"), "-");
    const int kills = KillSeed::kills("VELORA_CRASH_KILLS", kDefaultKills);
    for (int kill = 0; kill < kills; ++kill) {
        const Activity& activity = kActivities[static_cast<std::size_t>(kill) % std::size(kActivities)];
        std::uniform_int_distribution<int> delay(0, static_cast<int>(activity.within.count()));
        const auto after = std::chrono::milliseconds(delay(random));
        std::cout << "kill " << kill + 1 << ": " << after.count() << " ms into " << activity.told
                  << (liveKilledDuring(activity, after) ? ", but the life had ended" : "") << std::endl;
        const Seen seen = look();
        SCOPED_TRACE("after kill " + std::to_string(kill + 1));
        expectNothingLost(before, seen);
        before = seen;
    }
    ASSERT_EQ(liveToEnd(), 0);

    const Seen seen = look();
    expectNothingLost(before, seen);
    EXPECT_EQ(seen.at("account"), subscriber.account);
    EXPECT_EQ(seen.at("wifi-only"), "1");
    EXPECT_EQ(seen.at("play list"), kPlayList);
    EXPECT_TRUE(showsTrip(seen)) << seen.at("folders");
    EXPECT_EQ(seen.at("uploads"), "0 pending " + std::to_string(uploads.size()) + " finished");
    EXPECT_EQ(seen.at("downloads"), "0 pending " + std::to_string(downloads.size()) + " finished");
    expectTheServersBytes();
    expectEachContactOnce();
}

}  // namespace
