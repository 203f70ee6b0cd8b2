// The figures a user feels of the whole application, on an X server of its
// own (Xvfb) against the loopback service (velora-cloudsim), with the test
// subscriber's session remembered (the automatic sign-in on, the password
// in the keychain) in a data folder of the run:
//
// BM_ExecToFirstFrame: from the exec of `velora` until its window shows its
// first picture, the signed-in split view (the program tells the moment
// when VELORA_TELL_FIRST_FRAME is "1"). Bound: 500 ms.
//
// BM_MemoryAfterEveryRow: the application launched as `velora` launches it
// (UIApplicationMain, its window on the X server), in a child process of
// its own; its resident size once the launch settled ("start_mib"), after
// every row of the master list opened its screen once ("opened_mib") and
// after those screens are closed again, back to the home screen
// ("closed_mib"). Bounds: under 200 MiB opened; closed within 20 % of the
// start ("closed_over_start" under 1.2).
//
// BM_IdleCpu: `velora` with the home screen shown; the share of one core
// the process uses over 10 s once its start settled ("cpu_percent").
// Bound: under 1 % of a core.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Classes/ApplicationHooks.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/RootViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/window/ScreenWindow.h"
#include "platform/ui/window/UIApplicationMain.h"
#include "support/system/ChildFigures.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/ProcessMemory.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"
#include "support/system/XvfbDisplay.h"
#include "testserver/TestSubscriber.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::testsupport;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kDelegateClassName = "QuindleforIpadAppDelegate";
constexpr const char* kFirstFrameLine = "velora: first frame";
// Long enough for a screen's first requests to the loopback service.
constexpr auto kStepPause = std::chrono::milliseconds(1500);
// The sign-in and the sweep of the used-space bar after it.
constexpr auto kStartSettling = std::chrono::seconds(8);
constexpr auto kIdleSpan = std::chrono::seconds(10);
constexpr double kKiBPerMiB = 1024;

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The X server, the loopback service and the data folder, for the whole
// run; the application finds them through this process's environment.
class Surroundings {
public:
    static bool ready() {
        static const std::unique_ptr<Surroundings> shared = make();
        return shared != nullptr;
    }

private:
    static std::unique_ptr<Surroundings> make() {
        auto display = XvfbDisplay::start(1024, 768);
        if (!display) return nullptr;
        return std::unique_ptr<Surroundings>(new Surroundings(std::move(display)));
    }

    explicit Surroundings(std::unique_ptr<XvfbDisplay> display) : display_(std::move(display)) {
        const std::string https = service_.httpsBaseUrl();
        setenv("VELORA_CLOUD_URL", service_.baseUrl().c_str(), 1);
        setenv("VELORA_CLOUD_HTTPS_URL", ("https://localhost" + https.substr(https.rfind(':'))).c_str(), 1);
        setenv("VELORA_TRUSTED_CA_FILE", service_.authorityFile().c_str(), 1);
        setenv("VELORA_DATA_DIR", data_.path().c_str(), 1);
        unsetenv(velora::platform::ui::window::ScreenWindow::kHeadlessVariable);
        unsetenv("VELORA_PASSWORD");
        rememberSession();
    }

    // In a child process, so that this one holds nothing of the application.
    static void rememberSession() {
        const pid_t child = fork();
        if (child < 0) throw std::runtime_error("fork failed");
        if (child == 0) {
            ApplicationHooks::install();
            const velora::testserver::TestSubscriber subscriber;
            UserDefaults& defaults = UserDefaults::standardUserDefaults();
            defaults.setObject(Value(subscriber.account), Common::kUserNameKey);
            defaults.setBool(true, Common::kAutoLoginKey);
            defaults.setObject(Value("0"), QuindleforIpadAppDelegate::kFirstNewUserKey);
            defaults.synchronize();
            _exit(RememberedPassword::save(subscriber.account, subscriber.password) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the session was not remembered");
    }

    std::unique_ptr<XvfbDisplay> display_;
    CloudSimProcess service_;
    TempDirectory data_;
};

// `velora` started with its first frame told on its standard output.
class VeloraProcess {
public:
    VeloraProcess() {
        const auto start = SteadyClock::now();
        pid_ = ProgramRun::startReadingOutput({CloudSimProcess::programBeside("velora")},
                                              {std::string(window::ScreenWindow::kTellFirstFrameVariable) + "=1"},
                                              output_);
        char line[4096];
        while (fgets(line, sizeof line, output_)) {
            if (std::string(line).starts_with(kFirstFrameLine)) {
                toFirstFrameMs_ = millisecondsSince(start);
                return;
            }
        }
    }
    ~VeloraProcess() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        fclose(output_);
    }
    VeloraProcess(const VeloraProcess&) = delete;
    VeloraProcess& operator=(const VeloraProcess&) = delete;

    // Negative when no frame was told.
    double toFirstFrameMs() const { return toFirstFrameMs_; }

    // User and system time so far, from /proc.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command's name, which may hold spaces.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int index = 3; fields >> field && index <= 15; ++index) {
            if (index >= 14) ticks += std::stol(field);
        }
        return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = 0;
    FILE* output_ = nullptr;
    double toFirstFrameMs_ = -1;
};

void BM_ExecToFirstFrame(benchmark::State& state) {
    if (!Surroundings::ready()) return state.SkipWithError("Xvfb is not installed");
    double longest = 0;
    for (auto _ : state) {
        const VeloraProcess velora;
        if (velora.toFirstFrameMs() < 0) return state.SkipWithError("velora showed no frame");
        state.SetIterationTime(velora.toFirstFrameMs() / 1000);
        longest = std::max(longest, velora.toFirstFrameMs());
    }
    state.counters["longest_ms"] = longest;
}

struct MemoryFigures {
    double startKiB = 0;
    double openedKiB = 0;
    double closedKiB = 0;
};

// Steps run one after the other with a pause between, on the main run loop.
class PausedSteps {
public:
    static void run(std::vector<std::function<void()>> steps) {
        auto walk = std::make_shared<PausedSteps>();
        walk->steps_ = std::move(steps);
        next(walk);
    }

private:
    static void next(const std::shared_ptr<PausedSteps>& walk) {
        if (walk->done_ == walk->steps_.size()) return;
        walk->steps_[walk->done_++]();
        walk->timer_ = RunLoop::main().performAfter(kStepPause, [walk] { next(walk); });
    }

    std::vector<std::function<void()>> steps_;
    std::size_t done_ = 0;
    TimerRef timer_;
};

double residentKiB() { return static_cast<double>(ProcessMemory::statusKiB("VmRSS:")); }

// Back to the home screen: the detail side blank, no sheet or popover.
void closeEveryScreen(RootViewController& masterList) {
    masterList.backToRootView();
    if (masterList.presentedViewController()) masterList.dismissViewControllerAnimated(false);
    for (const auto& popover :
         {masterList.takePhotoUploadPopover(), masterList.puzzlePopover(), masterList.upDownloadPopover()}) {
        if (popover) popover->dismissPopoverAnimated(false);
    }
}

// Once launched: the start settles, every row opens, all close again.
std::vector<std::function<void()>> rowWalk(MemoryFigures& figures, int reply) {
    std::vector<std::function<void()>> steps;
    const int settlingSteps = static_cast<int>(kStartSettling / kStepPause);
    for (int i = 0; i < settlingSteps; ++i) steps.emplace_back([] {});
    steps.emplace_back([&figures] { figures.startKiB = residentKiB(); });
    for (int row = 0; row < RootViewController::kRowCount; ++row) {
        steps.emplace_back([row] {
            RootViewController::shareRootViewController()->chooseControllerToGo(
                RootViewController::kRowTagBase + row, RootViewController::kRowTagBase);
        });
    }
    steps.emplace_back([&figures] { figures.openedKiB = residentKiB(); });
    steps.emplace_back([] { closeEveryScreen(*RootViewController::shareRootViewController()); });
    steps.emplace_back([] {});
    steps.emplace_back([&figures, reply] {
        figures.closedKiB = residentKiB();
        _exit(write(reply, &figures, sizeof figures) == sizeof figures ? 0 : 1);
    });
    return steps;
}

// The child's side: launched as `velora` launches the application.
[[noreturn]] void walkEveryRow(int reply) {
    ApplicationHooks::install();
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    net::TLSContext::setExtraTrustedAuthorityFile(std::getenv("VELORA_TRUSTED_CA_FILE"));
    window::registerApplicationDelegateClass(kDelegateClassName,
                                             [] { return std::make_shared<QuindleforIpadAppDelegate>(); });
    MemoryFigures figures;
    NotificationCenter::defaultCenter().addObserver(
        &figures, UIApplication::kDidFinishLaunchingNotification, nullptr,
        [&](const Notification&) { RunLoop::main().post([&] { PausedSteps::run(rowWalk(figures, reply)); }); });
    char program[] = "velora";
    char* arguments[] = {program, nullptr};
    window::UIApplicationMain(1, arguments, nullptr, kDelegateClassName);
    _exit(2);
}

void BM_MemoryAfterEveryRow(benchmark::State& state) {
    if (!Surroundings::ready()) return state.SkipWithError("Xvfb is not installed");
    MemoryFigures figures;
    for (auto _ : state) figures = ChildFigures::measure<MemoryFigures>(walkEveryRow, "the walk");
    state.counters["start_mib"] = figures.startKiB / kKiBPerMiB;
    state.counters["opened_mib"] = figures.openedKiB / kKiBPerMiB;
    state.counters["closed_mib"] = figures.closedKiB / kKiBPerMiB;
    state.counters["closed_over_start"] = figures.startKiB > 0 ? figures.closedKiB / figures.startKiB : 0;
}

void BM_IdleCpu(benchmark::State& state) {
    if (!Surroundings::ready()) return state.SkipWithError("Xvfb is not installed");
    double used = 0;
    for (auto _ : state) {
        const VeloraProcess velora;
        if (velora.toFirstFrameMs() < 0) return state.SkipWithError("velora showed no frame");
        std::this_thread::sleep_for(kStartSettling);
        const double before = velora.cpuSeconds();
        std::this_thread::sleep_for(kIdleSpan);
        used = velora.cpuSeconds() - before;
    }
    state.counters["cpu_percent"] = used / std::chrono::duration<double>(kIdleSpan).count() * 100;
}

}  // namespace

BENCHMARK(BM_ExecToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MemoryAfterEveryRow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_IdleCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
