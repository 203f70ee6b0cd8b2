/*
 * Runs UIApplicationMain inside the test process with a recording delegate, steps SettledLaunch on
 * a manual clock, and starts a separate probe program for signals and for handing a URL to a
 * running instance. The in-process runs depend on process-wide state: the headless variable, the
 * data directory and the delegate class, which has to be registered before runMain(). Probe
 * processes get their settings through environment variables and report through a log file, which
 * the tests wait on before they send a signal or start another instance. Instances that are to
 * find each other must share one data folder.
 */
#include "platform/ui/window/UIApplicationMain.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/window/ScreenWindow.h"
#include "platform/ui/window/SettledLaunch.h"
#include "support/ui/LifeCycleRecorder.h"
#include "support/system/FolderChanges.h"
#include "support/system/ProcessEnd.h"
#include "support/system/ProgramRun.h"
#include "support/system/SilentLoopbackServer.h"
#include "support/foundation/QuietLoops.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform;
using namespace velora::platform::graphics;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testsupport::FolderChanges;
using velora::testsupport::LifeCycleRecorder;
using velora::testsupport::ProcessEnd;
using velora::testsupport::ProgramRun;
using velora::testsupport::QuietLoops;
using velora::testsupport::SilentLoopbackServer;
using velora::testsupport::TempDirectory;
using velora::testsupport::TestPictures;

namespace {

using Calls = std::vector<std::string>;

class UIApplicationMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument overwrites a value inherited from the environment of the test run.
        setenv(ScreenWindow::kHeadlessVariable, "1", 1);
        Paths::setDataDirectory(data_.path().string());
    }
    void TearDown() override {
        // The shared application outlives the test, so its life cycle is reset before another test
        // launches it again.
        UIApplication::sharedApplication().resetLifeCycle();
        unsetenv(ScreenWindow::kHeadlessVariable);
        Paths::setDataDirectory("");
    }

    // Takes the strings by value because argv points into their own writable buffers, which have
    // to live until UIApplicationMain returns its exit status.
    static int runMain(std::vector<std::string> arguments, const char* delegateClass = "LifeCycleRecorder") {
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        return UIApplicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, delegateClass);
    }

    // Destroyed with the fixture, thus after TearDown() has already pointed Paths away from it.
    TempDirectory data_;
};

// The URL must parse, since the result is dereferenced unchecked. The stream is scheduled on the
// main loop before it opens, and the caller has to keep it: closing or dropping it ends the
// exchange.
std::shared_ptr<HTTPReadStream> openExchange(const std::string& url) {
    auto stream = HTTPReadStream::createForHTTPRequest(HTTPMessage::makeRequest("GET", *Url::parse(url)));
    stream->scheduleInRunLoop(RunLoop::main(), RunLoop::kDefaultMode);
    stream->open();
    return stream;
}

}  // namespace

// Puts a manual clock in place of the real one, so that quiet periods and limits pass without
// waiting for them. TearDown() takes it out again, or later tests would run on a clock that nobody
// moves.
class SettledLaunchTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    void TearDown() override { Clock::install(nullptr); }

    // Moves the clock on in check steps, the loop served after each.
    void advance(Duration time) {
        // Counts in whole steps and so rounds up: with a step of 100 ms, a time of 250 ms would
        // move the clock by 300 ms.
        for (Duration passed{}; passed < time; passed += SettledLaunch::kCheckInterval) {
            clock->advance(SettledLaunch::kCheckInterval);
            QuietLoops::settle();
        }
    }
};

// The URL arrives twice, with the launch and then through handleOpenURL, both before the
// application becomes active. Terminating does not go straight to willTerminate but first resigns
// active and enters the background.
TEST_F(UIApplicationMainTest, ApplicationMainRunsUntilTerminateWhichLeavesThroughTheBackground) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    recorder->afterLaunch = [] { UIApplication::sharedApplication().terminate(); };
    // The factory hands out the test's own recorder, so its calls can still be read once the run
    // has returned.
    registerApplicationDelegateClass("LifeCycleRecorder", [recorder] { return recorder; });

    EXPECT_EQ(runMain({"velora", "--open-url", "velora1234://done"}), 0);

    EXPECT_EQ(recorder->calls(), (Calls{"didFinishLaunching velora1234://done", "handleOpenURL velora1234://done",
                                        "didBecomeActive", "willResignActive", "didEnterBackground", "willTerminate"}));
    // The events also hold posted notifications, which the list of calls above lacks: this one
    // follows the delegate's willTerminate.
    EXPECT_EQ(recorder->events.back(), "posted UIApplicationWillTerminateNotification");
}

TEST_F(UIApplicationMainTest, ApplicationMainWithoutTheDelegateClassFails) {
    EXPECT_EQ(runMain({"velora"}, "NoSuchDelegate"), 1);
}

TEST_F(UIApplicationMainTest, AScreenshotRunWritesTheSettledScreenThenTerminates) {
    TempDirectory folder;
    // Held outside the callbacks so that the window is still there when the picture is taken.
    std::shared_ptr<UIWindow> window;
    auto recorder = std::make_shared<LifeCycleRecorder>();
    // What the launch shows only comes after a request it waits for.
    SilentLoopbackServer server;
    std::shared_ptr<HTTPReadStream> request;
    recorder->afterLaunch = [&] {
        // The server never replies, so this exchange stays in progress until the callback below
        // closes it, and the launch cannot count as settled before that.
        request = openExchange(server.url());
        RunLoop::main().performAfter(std::chrono::milliseconds(400), [&] {
            window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
            window->setBackgroundColor(UIColor::colorWithRed(0.9, 0.1, 0.1, 1));
            window->makeKeyAndVisible();
            // Closed last: were it closed before the window is visible, the launch could begin to
            // look quiet with nothing on the screen.
            request->close();
        });
    };
    registerApplicationDelegateClass("LifeCycleRecorder", [recorder] { return recorder; });

    EXPECT_EQ(runMain({"velora", "--screenshot", folder / "shot.png"}), 0);

    EXPECT_EQ(recorder->calls(), (Calls{"didFinishLaunching (null)", "didBecomeActive", "willResignActive",
                                        "didEnterBackground", "willTerminate"}));
    ImageResult shot = ImageDecoder::decodeFile(folder / "shot.png");
    ASSERT_TRUE(shot.image) << "no picture written";
    EXPECT_EQ(shot.image->pixelWidth(), 1024);
    // The window's colour in bytes: 0.9 * 255 = 229.5, about 0xe6, and 0.1 * 255 = 25.5, about
    // 0x1a. The tolerance of 2 takes up the rounding.
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*shot.image, 512, 400), TestPictures::opaque(0xe61a1a), 2))
        << "the picture was taken before the launch settled";
    window.reset();
}

// A failed write shows in the exit status alone; the application still terminates through its
// delegate.
TEST_F(UIApplicationMainTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    registerApplicationDelegateClass("LifeCycleRecorder", [recorder] { return recorder; });
    EXPECT_EQ(runMain({"velora", "--screenshot", "/nonexistent-folder/shot.png"}), 1);
    EXPECT_EQ(recorder->calls().back(), "willTerminate");
}

TEST_F(SettledLaunchTest, WaitsForEveryExchangeToEndAndAQuietPeriod) {
    SilentLoopbackServer server;
    auto first = openExchange(server.url());
    auto second = openExchange(server.url());
    // The count covers the whole process, so an exchange left open by an earlier test would fail
    // here.
    ASSERT_EQ(HTTPReadStream::exchangesInProgress(), 2);
    int settled = 0;
    SettledLaunch launch([&] { ++settled; });

    advance(SettledLaunch::kQuietPeriod * 2);
    first->close();
    advance(SettledLaunch::kQuietPeriod * 2);
    EXPECT_EQ(settled, 0) << "one exchange still waits for its reply";
    // Dropping the last reference ends the exchange just as close() did for the first one.
    second.reset();
    EXPECT_EQ(HTTPReadStream::exchangesInProgress(), 0);
    // Stops one check short of the quiet period, counted from the end of the last exchange. The
    // two steps after it go one past the period, which leaves room for where the checks fall.
    advance(SettledLaunch::kQuietPeriod - SettledLaunch::kCheckInterval);
    EXPECT_EQ(settled, 0) << "not before a quiet period";
    advance(SettledLaunch::kCheckInterval * 2);
    EXPECT_EQ(settled, 1);
    advance(SettledLaunch::kQuietPeriod);
    EXPECT_EQ(settled, 1) << "once only";
}

TEST_F(SettledLaunchTest, AnExchangeThatNeverEndsIsWaitedForOnlyUpToTheLimit) {
    SilentLoopbackServer server;
    auto hanging = openExchange(server.url());
    bool settled = false;
    SettledLaunch launch([&] { settled = true; }, std::chrono::milliseconds(800));
    // Rounded up to whole steps, this must stay below the 800 ms limit, and two more steps must
    // reach it. Keep both true when changing the check interval or the limit.
    advance(std::chrono::milliseconds(750));
    EXPECT_FALSE(settled);
    advance(SettledLaunch::kCheckInterval * 2);
    EXPECT_TRUE(settled);
    hanging->close();
}

namespace {

// velora-application-probe, beside the test programs' folder, logging to a file.
class ProbeProcess {
public:
    // Starts the program at once, with the log path as its first argument and the given arguments
    // after it. The headless variable is always added to the caller's variables.
    explicit ProbeProcess(const std::string& log, std::vector<std::string> arguments = {},
                          std::vector<std::string> variables = {})
        : log_(log) {
        std::vector<std::string> command{program(), log};
        command.insert(command.end(), arguments.begin(), arguments.end());
        variables.push_back(std::string(ScreenWindow::kHeadlessVariable) + "=1");
        pid_ = ProgramRun::start(command, variables);
    }
    ~ProbeProcess() {
        // Cleans up a probe that was not waited for, as when an assertion left the test early.
        // After wait() the id is -1, which kill() would take as every process it may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Goes two folders up from the running test program: /build/tests/some_test leads to
    // /build/velora-application-probe.
    static std::string program() {
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                "velora-application-probe")
            .string();
    }

    // Reads the whole log anew at each call. A log that does not exist yet gives an empty list.
    Calls lines() const {
        std::ifstream in(log_);
        Calls lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Compares whole lines, so a line still being written does not match until it is complete.
    // False means the limit passed without it.
    bool waitForLine(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(30)) const {
        const auto written = [&] {
            const Calls seen = lines();
            return std::find(seen.begin(), seen.end(), line) != seen.end();
        };
        return FolderChanges::awaitUntil(std::filesystem::path(log_).parent_path(), written, limit);
    }
    // Call it before wait(), which gives up the process id.
    void signal(int number) const { ::kill(pid_, number); }
    // As wait(), for no longer than `limit`: none when it has not ended.
    std::optional<int> waitUpTo(std::chrono::seconds limit) {
        // On a timeout pid_ stays set, so the destructor still kills and reaps the process.
        if (!ProcessEnd::await(pid_, limit)) return std::nullopt;
        return wait();
    }
    // The exit status, or -(signal) when a signal ended it.
    int wait() {
        // The id is given up as it is reaped, so the destructor cannot hit another process that
        // got the same number. Exit status 0 gives 0, an end by SIGKILL gives -9.
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    std::string log_;
    pid_t pid_ = -1;
};

}  // namespace

TEST(UIApplicationMainSignalTest, SigintAndSigtermTerminateThroughTheBackground) {
    for (int number : {SIGTERM, SIGINT}) {
        TempDirectory folder;
        // The / binds tighter than the +, so the path is joined first and then put behind the
        // variable's name.
        ProbeProcess probe(folder / "log", {}, {"VELORA_DATA_DIR=" + folder / "data"});
        ASSERT_TRUE(probe.waitForLine("active")) << "the probe did not launch";
        probe.signal(number);
        EXPECT_EQ(probe.wait(), 0) << "signal " << number;
        const Calls lines = probe.lines();
        // Guards the step back of three lines from the end below.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Calls(lines.end() - 3, lines.end()), (Calls{"resignActive", "background", "terminate"}))
            << "signal " << number;
    }
}

// A main thread held by long work never serves the signal: the signal
// ends the application all the same, as it does by default.
TEST(UIApplicationMainSignalTest, SigintAndSigtermEndAnApplicationWhoseMainThreadIsHeld) {
    for (int number : {SIGTERM, SIGINT}) {
        TempDirectory folder;
        ProbeProcess probe(folder / "log", {}, {"VELORA_DATA_DIR=" + folder / "data", "VELORA_PROBE_HOLD=1"});
        ASSERT_TRUE(probe.waitForLine("holding")) << "the probe did not launch";
        probe.signal(number);
        // Ended by the signal itself and not by an exit, so SIGTERM gives -15 and SIGINT -2. A
        // timeout gives no value, which equals neither.
        EXPECT_EQ(probe.waitUpTo(std::chrono::seconds(60)), -number) << "signal " << number;
    }
}

TEST(UIApplicationMainHandOverTest, ASecondStartHandsItsURLOverEvenAfterAKilledInstance) {
    TempDirectory folder;
    const std::vector<std::string> data{"VELORA_DATA_DIR=" + folder / "data"};
    const std::string url = "oauth://t.example/?oauth_token=abc&oauth_verifier=123456";
    auto tokenOf = [](const Calls& lines) {
        for (const auto& line : lines) {
            if (line.starts_with("token ")) return line;
        }
        return std::string("none");
    };
    std::string firstToken;
    {
        ProbeProcess running(folder / "first", {}, data);
        ASSERT_TRUE(running.waitForLine("active"));
        // Finds the running instance through the shared data folder, passes the URL on and exits
        // with 0.
        ProbeProcess second(folder / "second", {"--open-url", url}, data);
        EXPECT_EQ(second.wait(), 0);
        EXPECT_TRUE(second.lines().empty()) << "the second start launches nothing";
        EXPECT_TRUE(running.waitForLine("openURL " + url));
        firstToken = tokenOf(running.lines());
        // SIGKILL cannot be handled, so the instance gets no chance to remove its socket. Waiting
        // for its end makes sure that it is gone before the next one starts.
        running.signal(SIGKILL);
        EXPECT_EQ(running.wait(), -SIGKILL);
    }
    ASSERT_TRUE(std::filesystem::exists(folder / "data/Library/HandOver/url")) << "the killed instance's socket stays";

    ProbeProcess next(folder / "next", {}, data);
    ASSERT_TRUE(next.waitForLine("active"));
    ProbeProcess third(folder / "third", {"--open-url", url}, data);
    EXPECT_EQ(third.wait(), 0);
    EXPECT_TRUE(next.waitForLine("openURL " + url)) << "the stale socket was taken over";
    EXPECT_EQ(tokenOf(next.lines()), firstToken) << "one push token per installation";
    EXPECT_EQ(firstToken.size(), std::string("token ").size() + 64);
}
