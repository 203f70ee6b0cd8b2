/*
 * Crashes child processes on purpose and checks what CrashCapture leaves behind. EXPECT_EXIT runs
 * its block in a child, which installs the capture and then faults, throws or raises; the parent
 * checks how the child died, then reads the report file, whose path both know from the fixture.
 * Nothing the child changes in memory reaches the parent, so results travel by file, stderr or
 * exit status. The last test works on the report buffer directly, without a crash.
 */
#include "platform/foundation/CrashCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/foundation/Exception.h"
#include "support/system/TempDirectory.h"

// From the C++ ABI: called with null it runs the destructors registered for exit, yet the process
// goes on.
extern "C" void __cxa_finalize(void* dso);

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Kept out of the compiler's sight, so the store below faults instead of being
// turned into a trap; and out of the sanitizers' sight, so the fault is real.
int* volatile nowhere = nullptr;
// Volatile, so the compiler cannot assume the value and must keep both the recursion and the way
// out of it.
volatile bool keepRecursing = true;

__attribute__((noinline, no_sanitize("address", "undefined"))) void dereferenceNull() { *nowhere = 1; }

// Each call takes at least 4096 bytes, so a stack of 8 MiB is used up in at most 2048 calls.
// Adding frame[0] after the call returns keeps it from being a tail call, which could be turned
// into a loop that needs no stack.
__attribute__((noinline, no_sanitize("address", "undefined"))) int recurseWithoutEnd(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return keepRecursing ? recurseWithoutEnd(depth + 1) + frame[0] : 0;
}

__attribute__((noinline)) void throwRangeException() {
    throw Exception(NSRangeException, "index 5 beyond bounds [0 .. 2]");
}
// No handler above: the exception ends in std::terminate, not in the test framework's catch.
void throwUncaught() noexcept { throwRangeException(); }

// Counted in the child and read there too; the parent's copy stays at 0.
std::atomic<int> observedSignals{0};
void countSignal(int) { ++observedSignals; }
void announceSignal(int) {
    // Only write() is used, as stdio may not be called safely from a signal handler. The text
    // reaches the parent through the child's stderr.
    constexpr std::string_view kNote = "observed a signal\n";
    if (write(STDERR_FILENO, kNote.data(), kNote.size()) < 0) return;
}

// The layout the application writes, in miniature.
void applicationLayout(const CrashCapture::Report& report, CrashReportBuffer& text) {
    text.append("=====report=====\nname:\n");
    text.append(report.name);
    text.append("\nreason:\n");
    text.append(report.reason);
    text.append("\nsignal: ");
    // Stays 0 when an uncaught exception, not a signal, is being reported.
    text.appendNumber(report.signalNumber);
    text.append("\ncallStackSymbols:\n");
    CrashCapture::appendSymbols(text, report.frames, report.frameCount, "\n");
}

// A file that cannot be opened reads as an empty string, so a missing report fails the checks on
// its beginning.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class CrashCaptureTest : public ::testing::Test {
protected:
    CrashCapture::Options options(CrashCapture::Layout layout = CrashCapture::defaultLayout) const {
        CrashCapture::Options options;
        options.reportPath = reportPath;
        options.layout = layout;
        return options;
    }
    int reportMode() const {
        // The mask drops the file type and keeps the permission bits. With no file the result is
        // -1, which no real mode can equal.
        struct stat status {};
        return stat(reportPath.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
    }

    // Must stay declared before reportPath: members are initialised in this order, and the path is
    // built from the directory.
    TempDirectory directory;
    std::string reportPath = directory / "CashLog.txt";
};

}  // namespace

TEST_F(CrashCaptureTest, NullDereferenceLeavesAReportAndDiesOfSegv) {
    EXPECT_EXIT(
        {
            CrashCapture::install(options());
            dereferenceNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    std::string report = contentsOf(reportPath);
    // The address reported is the one that was written to, here the null pointer itself.
    EXPECT_TRUE(report.starts_with("SIGSEGV: Segmentation fault at 0x0\n")) << report;
    EXPECT_TRUE(report.ends_with("\n"));
    // The handler, the signal frame, the faulting function and the test around it.
    EXPECT_GE(std::count(report.begin(), report.end(), '\n'), 5) << report;
    EXPECT_NE(report.find("[0x"), std::string::npos) << report;
    EXPECT_EQ(reportMode(), 0600);
    // A report is complete only under its final name; no temporary file may remain next to it.
    EXPECT_FALSE(std::ifstream(reportPath + ".tmp").is_open());
}

TEST_F(CrashCaptureTest, UncaughtExceptionLeavesItsReportAndAborts) {
    EXPECT_EXIT(
        {
            CrashCapture::install(options(applicationLayout));
            throwUncaught();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    std::string report = contentsOf(reportPath);
    EXPECT_TRUE(report.starts_with("=====report=====\nname:\nNSRangeException\nreason:\n"
                                   "index 5 beyond bounds [0 .. 2]\nsignal: 0\ncallStackSymbols:\n"))
        << report;
    // The layout passes a newline as separator, and it goes between the symbols but not after the
    // last one.
    EXPECT_FALSE(report.ends_with("\n"));
    EXPECT_EQ(reportMode(), 0600);
}

TEST_F(CrashCaptureTest, ASignalAfterTheStaticDestructorsStillLeavesItsReport) {
    // The report must not depend on any object whose destructor has run by then, since the abort
    // comes after all of them.
    EXPECT_EXIT(
        {
            CrashCapture::install(options());
            // What exit() does before a leak check's abort at the very end.
            __cxa_finalize(nullptr);
            abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    EXPECT_TRUE(contentsOf(reportPath).starts_with("SIGABRT: Aborted")) << contentsOf(reportPath);
}

TEST_F(CrashCaptureTest, StandardExceptionIsNamedByItsTypeOnAnyThread) {
    // An exception that leaves a thread's function ends in std::terminate on that thread, where
    // the test framework has no handler either.
    EXPECT_EXIT(
        {
            CrashCapture::install(options(applicationLayout));
            std::thread([] { throw std::out_of_range("vector::at"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    EXPECT_TRUE(contentsOf(reportPath).starts_with("=====report=====\nname:\nstd::out_of_range\nreason:\nvector::at\n"));
}

TEST_F(CrashCaptureTest, EachCrashReplacesTheLastReport) {
    EXPECT_EXIT(
        {
            CrashCapture::install(options());
            throwUncaught();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(contentsOf(reportPath).starts_with("NSRangeException: index 5"));

    // A second child writes to the same path. The report must begin with the new crash, so the old
    // text is neither kept in front nor appended to.
    EXPECT_EXIT(
        {
            CrashCapture::install(options());
            raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    // Raised, not a fault: no address.
    EXPECT_TRUE(contentsOf(reportPath).starts_with("SIGFPE: Floating-point exception\n"));
}

TEST_F(CrashCaptureTest, StackOverflowIsReportedFromTheAlternateStack) {
    // With the ordinary stack used up there is no room on it for a handler's frame. The fault
    // address depends on where the stack lies, so only its prefix is checked.
    EXPECT_EXIT(
        {
            CrashCapture::install(options());
            recurseWithoutEnd(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(contentsOf(reportPath).starts_with("SIGSEGV: Segmentation fault at 0x")) << contentsOf(reportPath);
}

TEST_F(CrashCaptureTest, SignalsCanBeObservedWithoutAReport) {
    // Turning reports off affects the file alone: the observer is still called and the child still
    // dies of SIGABRT.
    EXPECT_EXIT(
        {
            CrashCapture::Options quiet = options();
            quiet.reportFatalSignals = false;
            quiet.signalObserver = announceSignal;
            CrashCapture::install(quiet);
            abort();
        },
        ::testing::KilledBySignal(SIGABRT), "observed a signal");
    EXPECT_FALSE(std::ifstream(reportPath).is_open());
}

TEST_F(CrashCaptureTest, ReportGoesToTheConsoleAfterItsPrefix) {
    EXPECT_EXIT(
        {
            CrashCapture::Options echoed = options();
            echoed.consolePrefix = "url crash=======";
            CrashCapture::install(echoed);
            throwUncaught();
        },
        ::testing::KilledBySignal(SIGABRT), "url crash=======NSRangeException: index 5 beyond bounds");
}

TEST_F(CrashCaptureTest, BrokenPipeIsToleratedAndObserved) {
    // Writing to a pipe with no reader raises SIGPIPE, which by default would end the child. Here
    // the write has to return with EPIPE instead. The child exits with 2 if it got no pipe, 1 if
    // the write or the count was wrong, and 0 if all went well.
    EXPECT_EXIT(
        {
            CrashCapture::Options observed = options();
            observed.signalObserver = countSignal;
            CrashCapture::install(observed);
            int ends[2];
            if (pipe(ends) != 0) _exit(2);
            close(ends[0]);
            bool failedWithEpipe = write(ends[1], "x", 1) < 0 && errno == EPIPE;
            _exit(failedWithEpipe && observedSignals == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // The same without an observer, so the tolerance does not rest on one being set.
    EXPECT_EXIT(
        {
            CrashCapture::install(options());
            int ends[2];
            if (pipe(ends) != 0) _exit(2);
            close(ends[0]);
            _exit(write(ends[1], "x", 1) < 0 && errno == EPIPE ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::ifstream(reportPath).is_open());
}

TEST(CrashReportBufferTest, AppendsNumbersAndDropsWhatDoesNotFit) {
    static CrashReportBuffer text;
    text.clear();
    text.appendNumber(0);
    text.append(" ");
    // The smallest 64-bit value, written this way because 9223372036854775808 does not fit a long
    // long. It has no positive counterpart, so its digits cannot be had by plain negation.
    text.appendNumber(-9223372036854775807LL - 1);
    text.append(" ");
    text.appendHex(0xdeadbeef);
    text.append(" ");
    text.appendHex(0);
    EXPECT_EQ(text.text(), "0 -9223372036854775808 0xdeadbeef 0x0");

    text.clear();
    std::string block(1000, 'x');
    // Always appends more than fits: a capacity of 2500 would get 2500 / 1000 + 1 = 3 blocks, 3000
    // characters, of which 2500 stay. The last block is thus cut, not dropped whole.
    for (std::size_t i = 0; i < CrashReportBuffer::kCapacity / block.size() + 1; ++i) text.append(block);
    EXPECT_EQ(text.text().size(), CrashReportBuffer::kCapacity);
}
