/*
 * Forks a child that writes without end, kills it at a random moment after its first finished
 * round, and finds the temporary files such a kill can leave. The parent waits first for the
 * child's report, then for the random delay, then for the child's death, so nothing is being
 * written any more when a test looks at the files.
 */
#include "support/system/KilledWriter.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "support/system/StartReport.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {
constexpr std::size_t kSuffixLength = 6;
constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(1);
}  // namespace

void KilledWriter::killWhileWriting(const std::function<void(int round)>& write, std::chrono::microseconds within) {
    // Shared by every call in this process, so that successive kills draw fresh delays.
    static std::mt19937 generator{std::random_device{}()};
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<long long>(0, within.count())(generator));
    // Must exist before the fork: the child reports through it and the parent waits on it.
    StartReport report;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        write(1);
        report.started();
        // Never ends, so the child cannot run on into the parent's half below.
        for (int round = 2;; ++round) write(round);
    }
    const bool began = report.awaitStart(kPatience);
    // The moment of the kill is what the test varies: real time is the point.
    if (began) std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(began) << "the child never finished its first round";
    EXPECT_TRUE(WIFSIGNALED(status));
}

std::vector<std::string> KilledWriter::temporaryFilesOf(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = "." + target.filename().string() + ".";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        const std::string name = entry.path().filename().string();
        // For "data.db" the prefix ".data.db." has 9 characters, so only names of 15 go on to the
        // check of their last six.
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        if (std::all_of(name.begin() + prefix.size(), name.end(), [](unsigned char c) { return std::isalnum(c); })) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

}  // namespace velora::testsupport
