/*
 * Starts real programs through ChildProcess and checks how each one ended: by exit status, by a
 * passed time limit or by a kill. start() gives null for a program that cannot be found, so the
 * tests assert the pointer before they call wait(), which gives the outcome and the exit status.
 * The children report through their arguments, their exit status or a process id written into a
 * temporary folder.
 */
#include "platform/foundation/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/system/ProcessEnd.h"
#include "support/system/RecordingProgram.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using velora::testsupport::ProcessEnd;
using velora::testsupport::RecordingProgram;
using velora::testsupport::TempDirectory;
using namespace std::chrono_literals;

TEST(ChildProcessTest, RunsTheArgumentVectorWithoutAShellAndReportsTheExitStatus) {
    TempDirectory folder;
    RecordingProgram program(folder.path().string());
    // A shell would split this at the semicolon and run touch, leaving the file "pwned"; the
    // unchanged argument and the missing file together show that none was involved.
    const std::string tricky = "a;touch " + (folder / "pwned") + " $(id) `id`";
    auto child = ChildProcess::start(program.path(), {tricky, "two words"});
    ASSERT_NE(child, nullptr);
    const ChildProcess::Result result = child->wait(10s);
    EXPECT_EQ(result.outcome, ChildProcess::Outcome::Exited);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(program.arguments(), "[" + tricky + "]\n[two words]\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));

    auto failing = ChildProcess::start("sh", {"-c", "exit 3"});
    ASSERT_NE(failing, nullptr);
    EXPECT_EQ(failing->wait(10s).exitStatus, 3);
    EXPECT_EQ(ChildProcess::start("velora-no-such-program", {}), nullptr);
}

TEST(ChildProcessTest, VariablesGivenAreSetOverTheEnvironment) {
    ASSERT_NE(getenv("PATH"), nullptr);
    const std::string path = getenv("PATH");
    // The three tests are joined by &&, so one variable that differs makes the exit status
    // nonzero. PATH is not in the list given and must come through from this process.
    auto child = ChildProcess::start(
        "sh", {"-c", "[ \"$HOME\" = '/elsewhere' ] && [ \"$VELORA_GIVEN\" = 'a b=c' ] && [ \"$PATH\" = '" + path + "' ]"},
        {{"HOME", "/elsewhere"}, {"VELORA_GIVEN", "a b=c"}});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->wait(10s).exitStatus, 0) << "the variables given, and the others as they were";
}

// A limit passed or a kill ends the child and what it started.
TEST(ChildProcessTest, ALimitOrAKillEndsTheWholeGroup) {
    TempDirectory folder;
    const std::string pidFile = folder / "grandchild";
    // A pid file that is missing or still empty leaves pid at 0, which counts as ended: there is
    // no process to wait for.
    const auto grandchildEnds = [&] {
        pid_t pid = 0;
        std::ifstream(pidFile) >> pid;
        return pid <= 0 || ProcessEnd::await(pid, 5s);
    };
    // The shell waits for its background sleep, so left alone it lasts 30 seconds. Ending only the
    // shell would leave the sleep running.
    const std::vector<std::string> script = {"-c", "sleep 30 & echo $! > " + pidFile + "; wait"};

    auto limited = ChildProcess::start("sh", script);
    ASSERT_NE(limited, nullptr);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(limited->wait(300ms).outcome, ChildProcess::Outcome::TimedOut);
    // Well under the 30 seconds of the sleep, so wait() came back because of its limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(grandchildEnds());

    auto killed = ChildProcess::start("sh", script);
    ASSERT_NE(killed, nullptr);
    std::thread killer([&] {
        std::this_thread::sleep_for(100ms);
        killed->kill();
    });
    EXPECT_EQ(killed->wait(30s).outcome, ChildProcess::Outcome::Killed);
    killer.join();
}

// Once reaped its process id is free for a stranger: a kill then sends nothing.
TEST(ChildProcessTest, AKillAfterTheChildIsReapedIsIgnored) {
    TempDirectory folder;
    const std::string told = folder / "pid";
    // Opening a FIFO for reading blocks until the shell opens it for writing, so the read below
    // cannot come before the process id is there.
    ASSERT_EQ(::mkfifo(told.c_str(), 0600), 0);
    auto child = ChildProcess::start("sh", {"-c", "echo $$ > " + told + "; exit 4"});
    ASSERT_NE(child, nullptr);
    pid_t pid = 0;
    std::ifstream(told) >> pid;
    ASSERT_TRUE(ProcessEnd::await(pid, 10s));
    ASSERT_TRUE(child->hasEnded());
    child->kill();
    const ChildProcess::Result result = child->wait(10s);
    EXPECT_EQ(result.outcome, ChildProcess::Outcome::Exited);
    EXPECT_EQ(result.exitStatus, 4);
}
