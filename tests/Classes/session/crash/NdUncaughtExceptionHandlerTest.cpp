/*
 * Crashes child processes on purpose and checks the log they leave in the documents folder.
 * Uncaught exceptions and fault signals have separate handlers that write the same layout, so the
 * tests install one or both inside the child, let it die, and then read the file in the parent. A
 * broken pipe is the signal that must not end the process: it is only counted. The last test
 * covers the listing of logs, which needs no crash.
 */
#include "Classes/session/crash/NdUncaughtExceptionHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Both kinds of log begin with this text, and the tests append the name and reason they expect to
// it.
constexpr const char* kLogHeading = "=============异常崩溃报告=============\nname:\n";

// Out of the compiler's and the sanitizers' sight, so the store really faults.
int* volatile nowhere = nullptr;
__attribute__((noinline, no_sanitize("address", "undefined"))) void dereferenceNull() { *nowhere = 1; }

__attribute__((noinline)) void throwRangeException() {
    throw Exception(NSRangeException, "index 5 beyond bounds [0 .. 2]");
}
// No handler above either: the exception reaches std::terminate.
void throwUncaught() noexcept { throwRangeException(); }
__attribute__((noinline)) void throwRuntimeError() { throw std::runtime_error("second run"); }
void throwUncaughtRuntimeError() noexcept { throwRuntimeError(); }

// Called only within the child of a death test, so the test program itself keeps its own handlers.
void installBoth() {
    NdUncaughtExceptionHandler::setDefaultHandler();
    InstallCrashSignalHandlers();
}

// A write to a pipe whose reader is gone: true when it failed with EPIPE.
bool writeFailsWithBrokenPipe() {
    int ends[2];
    if (pipe(ends) != 0) return false;
    // With the read end closed, the write raises SIGPIPE, whose default action kills the process.
    // Getting as far as the errno check therefore already shows that the signal was handled.
    close(ends[0]);
    // The error is read before the next close, which could overwrite errno.
    bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
    close(ends[1]);
    return failed;
}

class NdUncaughtExceptionHandlerTest : public ::testing::Test {
protected:
    // A forked child inherits this directory, so the parent finds the child's log under the same
    // path after it has died.
    void SetUp() override { Paths::setDataDirectory(directory.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }

    std::string documents() const { return Paths::documentsDirectory(); }
    std::string logPath() const { return documents() + "/CashLog.txt"; }
    // A missing file gives an empty text, so a test that expects a log fails on its comparison and
    // prints nothing after it.
    std::string log() const {
        std::ifstream file(logPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool logExists() const { return std::filesystem::exists(logPath()); }

    TempDirectory directory;
};

}  // namespace

TEST_F(NdUncaughtExceptionHandlerTest, UncaughtExceptionWritesItsLogThenAborts) {
    // The pattern is matched against the child's standard error, so the handler has to print there
    // as well as write the file, with the three pieces in this order.
    EXPECT_EXIT(
        {
            installBoth();
            throwUncaught();
        },
        ::testing::KilledBySignal(SIGABRT), "url.*=======.*NSRangeException");

    // The SIGABRT of the abort left the exception's log alone.
    const std::string text = log();
    const std::string head = std::string(kLogHeading) +
                             "NSRangeException\nreason:\nindex 5 beyond bounds [0 .. 2]\ncallStackSymbols:\n";
    ASSERT_TRUE(text.starts_with(head)) << text;
    // The symbols differ from build to build, so only their form is checked: there are some, with
    // no empty line between them and no line break at the end.
    const std::string symbols = text.substr(head.size());
    EXPECT_FALSE(symbols.empty());
    EXPECT_FALSE(symbols.ends_with("\n"));
    EXPECT_THAT(symbols, ::testing::Not(::testing::HasSubstr("\n\n")));
    struct stat status {};
    ASSERT_EQ(stat(logPath().c_str(), &status), 0);
    // The mask drops the file type bits. What is left must let the owner read and write and give
    // nobody else access.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(NdUncaughtExceptionHandlerTest, ALaterRunReplacesTheLog) {
    EXPECT_EXIT(
        {
            installBoth();
            throwUncaught();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(
        {
            installBoth();
            throwUncaughtRuntimeError();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    // The first child wrote to the same path. Looking for its exception name as well catches a log
    // that was appended to, or one whose old tail survived a shorter text.
    EXPECT_TRUE(log().starts_with(std::string(kLogHeading) + "std::runtime_error\nreason:\nsecond run\n")) << log();
    EXPECT_THAT(log(), ::testing::Not(::testing::HasSubstr("NSRangeException")));
}

TEST_F(NdUncaughtExceptionHandlerTest, FaultSignalWritesALogOfTheSameLayoutAndDiesOfTheSignal) {
    // The child has to die of SIGSEGV itself, not exit normally, so the handler must let the fault
    // take its course once the log is written.
    EXPECT_EXIT(
        {
            installBoth();
            dereferenceNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    const std::string text = log();
    const std::string head = std::string(kLogHeading) + "SIGSEGV\nreason:\nSegmentation fault at 0x0\ncallStackSymbols:\n";
    ASSERT_TRUE(text.starts_with(head)) << text;
    EXPECT_FALSE(text.substr(head.size()).empty());
}

TEST_F(NdUncaughtExceptionHandlerTest, FaultSignalsLeaveNoLogWithoutTheSignalHandlers) {
    // A forked child would inherit the signal handlers an earlier test of
    // this process installed: the child starts the program afresh instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exception handler is installed here. A null store throws nothing, so that handler
    // is not reached and the signal ends the child.
    EXPECT_EXIT(
        {
            NdUncaughtExceptionHandler::setDefaultHandler();
            dereferenceNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_FALSE(logExists());
}

TEST_F(NdUncaughtExceptionHandlerTest, BrokenPipeIsCountedAndTheWriteReportsItsError) {
    // The order within the condition matters: the failing write must run before the counter is
    // read. A count of 1 with exit code 0 means that the signal was noticed and the process went
    // on.
    EXPECT_EXIT(
        {
            installBoth();
            _exit(writeFailsWithBrokenPipe() && CrashSignalCount() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(logExists());
}

TEST_F(NdUncaughtExceptionHandlerTest, SignalsBeyondTheTenthAreCountedAndAFaultStillEndsTheProcess) {
    // The exit code names the failed step: 1 for a write without EPIPE, 2 for a wrong count, 3 for
    // a fault that did not kill. Twelve broken pipes go past the tenth signal, and the log checked
    // afterwards shows that a fault is still written down by then.
    EXPECT_EXIT(
        {
            installBoth();
            for (int i = 0; i < 12; ++i) {
                if (!writeFailsWithBrokenPipe()) _exit(1);
            }
            if (CrashSignalCount() != 12) _exit(2);
            dereferenceNull();
            _exit(3);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(log().starts_with(std::string(kLogHeading) + "SIGSEGV\n")) << log();
}

TEST_F(NdUncaughtExceptionHandlerTest, HandlerIsKnownOnceInstalled) {
    // An earlier test's launch may have installed it in this process: the
    // child starts the program afresh (GoogleTest puts the style back).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is asked for before and after the installation, and the child exits with 0 only
    // if it went from null to WriteCrashLogForException.
    EXPECT_EXIT(
        {
            bool noneBefore = NdUncaughtExceptionHandler::getHandler() == nullptr;
            NdUncaughtExceptionHandler::setDefaultHandler();
            _exit(noneBefore && NdUncaughtExceptionHandler::getHandler() == WriteCrashLogForException ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(NdUncaughtExceptionHandlerTest, CrashLogsAreTheTextFilesOfDocumentsButTheCookieFile) {
    // Two of these are to be listed. The cookie file is left out by name, "notes.log" by its
    // extension, and "CashLog.txt.tmp" because ".txt" is not at its end.
    for (const char* name : {"CashLog.txt", "older.txt", "ottcookie.txt", "notes.log", "CashLog.txt.tmp"}) {
        std::ofstream(documents() + "/" + name) << "x";
    }
    // A directory whose name ends in ".txt" must not be taken for a log.
    std::filesystem::create_directory(documents() + "/x.txt");

    EXPECT_EQ(NdUncaughtExceptionHandler().applicationDocumentsDirectory(), documents());
    // A directory listing has no fixed order, so the result is compared as a set.
    EXPECT_THAT(NdUncaughtExceptionHandler::allCrashLogFiles(),
                ::testing::UnorderedElementsAre(documents() + "/CashLog.txt", documents() + "/older.txt"));
}
