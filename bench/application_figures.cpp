// The figures a user feels of the whole application, on an X server of its
// own (Xvfb) against the loopback service (velora-cloudsim), with the test
// subscriber's session remembered (the automatic sign-in on, the password
// in the keychain) in a data folder of the run:
//
// BM_ExecToFirstFrame: from the exec of `velora` until its window shows its
// first picture, the signed-in split view (the program tells the moment
// when VELORA_TELL_FIRST_FRAME is "1"), run by run alternated with the
// peer: a trivial X client (this program with --first-frame-peer) that
// opens a window of the same size through the same SDL calls, shows one
// plain picture and tells it the same way ("peer_median_ms"). Bound: a
// median under 300 ms on a quiet machine. The peer's median says how quiet
// the machine was: above kQuietPeer the bound is not judged and the label
// says so.
//
// BM_MemoryAfterEveryRow: the application launched as `velora` launches it
// (UIApplicationMain, its window on the X server), in a child process of
// its own; its resident size once the launch settled ("start_mib"), after
// every row of the master list opened its screen once ("opened_mib"), after
// those screens are closed again, back to the home screen ("closed_mib"),
// and after a second round of the same ("closed_again_mib"). The first
// round leaves what the application keeps on purpose ("kept_mib", closed
// less start): the screens the master list keeps once made (music,
// documents, e-books, the file manager's first folder, its popovers), the
// folder tree, the caches of pictures, glyphs and fonts, and the heap that
// the allocator keeps for reuse. Bounds: under 200 MiB opened; a second
// round keeps nothing more: closed again within 5 % of closed
// ("again_over_closed" under 1.05).
//
// BM_IdleCpu: `velora` with the home screen shown; the share of one core
// the process uses over 10 s once its start settled ("cpu_percent"), and
// how often its main thread woke in that time ("main_wakeups_per_s", its
// switches into the processor). Bound: under 1 % of a core.
//
// A bound that does not hold is an error of its benchmark, named with its
// figures, and the program exits with 1.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
constexpr const char* kPeerOption = "--first-frame-peer";
constexpr double kFirstFrameBoundMs = 300;
// The peer's median on this machine when nothing else runs, and a little.
constexpr double kQuietPeerMs = 150;
constexpr double kIdleCpuBoundPercent = 1;
constexpr double kOpenedBoundMiB = 200;
constexpr double kSecondRoundBound = 1.05;
// Long enough for a screen's first requests to the loopback service.
constexpr auto kStepPause = std::chrono::milliseconds(1500);
// The sign-in and the sweep of the used-space bar after it.
constexpr auto kStartSettling = std::chrono::seconds(8);
constexpr auto kIdleSpan = std::chrono::seconds(10);
constexpr double kKiBPerMiB = 1024;

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

bool boundBroken = false;

// A bound that does not hold makes its figures an error.
void checkBound(benchmark::State& state, bool holds, const std::string& figures) {
    if (holds) return;
    boundBroken = true;
    state.SkipWithError(("bound broken: " + figures).c_str());
}

std::string figure(const char* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", name, value);
    return text;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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

// A program started with its first frame told on its standard output:
// `velora`, unless given another.
class VeloraProcess {
public:
    explicit VeloraProcess(std::vector<std::string> command = {CloudSimProcess::programBeside("velora")}) {
        const auto start = SteadyClock::now();
        pid_ = ProgramRun::startReadingOutput(std::move(command),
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

    // How many times the main thread was switched onto a processor so far.
    long mainThreadSwitches() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/status");
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) switches += std::stol(line.substr(line.find(':') + 1));
        }
        return switches;
    }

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

// The peer's side: one plain picture in a window of the screen's size,
// told, and the end.
[[noreturn]] void showPeerWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) _exit(1);
    constexpr int kWidth = 1024;
    constexpr int kHeight = 768;
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                    : nullptr;
    if (!texture) _exit(1);
    const std::vector<std::uint32_t> white(static_cast<std::size_t>(kWidth) * kHeight, 0xffffffff);
    SDL_UpdateTexture(texture, nullptr, white.data(), kWidth * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const std::string line = std::string(kFirstFrameLine) + "\n";
    (void)!write(STDOUT_FILENO, line.data(), line.size());
    _exit(0);
}

void BM_ExecToFirstFrame(benchmark::State& state) {
    if (!Surroundings::ready()) return state.SkipWithError("Xvfb is not installed");
    std::vector<double> own;
    std::vector<double> peer;
    for (auto _ : state) {
        const VeloraProcess velora;
        if (velora.toFirstFrameMs() < 0) return state.SkipWithError("velora showed no frame");
        const VeloraProcess trivial({"/proc/self/exe", kPeerOption});
        if (trivial.toFirstFrameMs() < 0) return state.SkipWithError("the peer showed no frame");
        state.SetIterationTime(velora.toFirstFrameMs() / 1000);
        own.push_back(velora.toFirstFrameMs());
        peer.push_back(trivial.toFirstFrameMs());
    }
    state.counters["median_ms"] = median(own);
    state.counters["longest_ms"] = *std::max_element(own.begin(), own.end());
    state.counters["peer_median_ms"] = median(peer);
    if (median(peer) > kQuietPeerMs) return state.SetLabel("machine busy: bound not judged");
    checkBound(state, median(own) < kFirstFrameBoundMs,
               figure("median_ms", median(own)) + " " + figure("peer_median_ms", median(peer)));
}

struct MemoryFigures {
    double startKiB = 0;
    double openedKiB = 0;
    double closedKiB = 0;
    double closedAgainKiB = 0;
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

// Every row opens its screen, the last one's size goes to `opened` (when
// given), and all close again.
void addRound(std::vector<std::function<void()>>& steps, double* opened) {
    for (int row = 0; row < RootViewController::kRowCount; ++row) {
        steps.emplace_back([row] {
            RootViewController::shareRootViewController()->chooseControllerToGo(
                RootViewController::kRowTagBase + row, RootViewController::kRowTagBase);
        });
    }
    if (opened) steps.emplace_back([opened] { *opened = residentKiB(); });
    steps.emplace_back([] { closeEveryScreen(*RootViewController::shareRootViewController()); });
    steps.emplace_back([] {});
}

// Once launched: the start settles, then two rounds over every row.
std::vector<std::function<void()>> rowWalk(MemoryFigures& figures, int reply) {
    std::vector<std::function<void()>> steps;
    const int settlingSteps = static_cast<int>(kStartSettling / kStepPause);
    for (int i = 0; i < settlingSteps; ++i) steps.emplace_back([] {});
    steps.emplace_back([&figures] { figures.startKiB = residentKiB(); });
    addRound(steps, &figures.openedKiB);
    steps.emplace_back([&figures] { figures.closedKiB = residentKiB(); });
    addRound(steps, nullptr);
    steps.emplace_back([&figures, reply] {
        figures.closedAgainKiB = residentKiB();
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
    const double againOverClosed = figures.closedKiB > 0 ? figures.closedAgainKiB / figures.closedKiB : 0;
    state.counters["start_mib"] = figures.startKiB / kKiBPerMiB;
    state.counters["opened_mib"] = figures.openedKiB / kKiBPerMiB;
    state.counters["closed_mib"] = figures.closedKiB / kKiBPerMiB;
    state.counters["kept_mib"] = (figures.closedKiB - figures.startKiB) / kKiBPerMiB;
    state.counters["closed_again_mib"] = figures.closedAgainKiB / kKiBPerMiB;
    state.counters["again_over_closed"] = againOverClosed;
    checkBound(state, figures.openedKiB / kKiBPerMiB < kOpenedBoundMiB && againOverClosed < kSecondRoundBound,
               figure("opened_mib", figures.openedKiB / kKiBPerMiB) + " " + figure("again_over_closed", againOverClosed));
}

void BM_IdleCpu(benchmark::State& state) {
    if (!Surroundings::ready()) return state.SkipWithError("Xvfb is not installed");
    double used = 0;
    long wakeups = 0;
    for (auto _ : state) {
        const VeloraProcess velora;
        if (velora.toFirstFrameMs() < 0) return state.SkipWithError("velora showed no frame");
        std::this_thread::sleep_for(kStartSettling);
        const double before = velora.cpuSeconds();
        const long switchesBefore = velora.mainThreadSwitches();
        std::this_thread::sleep_for(kIdleSpan);
        used = velora.cpuSeconds() - before;
        wakeups = velora.mainThreadSwitches() - switchesBefore;
    }
    const double span = std::chrono::duration<double>(kIdleSpan).count();
    const double percent = used / span * 100;
    state.counters["cpu_percent"] = percent;
    state.counters["main_wakeups_per_s"] = static_cast<double>(wakeups) / span;
    checkBound(state, percent < kIdleCpuBoundPercent,
               figure("cpu_percent", percent) + " " + figure("main_wakeups_per_s", static_cast<double>(wakeups) / span));
}

}  // namespace

BENCHMARK(BM_ExecToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MemoryAfterEveryRow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_IdleCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == kPeerOption) showPeerWindow();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return boundBroken ? 1 : 0;
}
