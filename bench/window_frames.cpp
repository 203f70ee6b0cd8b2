// The desktop window's drawing, in the Release build on an X server of its
// own (Xvfb, which scripts/setup installs):
//   FirstFrame: in a fresh child process with nothing of the window started
//     (SDL's video, the fonts), from building the screen to the window's
//     first picture.
//   TransferManagerProgressFrame: the transfer manager in its popover over
//     the screen; a shown download moves on (its progress notification) and
//     the window draws.
//   FullScreenTableScrollFrame: a table filling the screen under a
//     navigation bar scrolls by one wheel notch and the window draws.
//   IdleCpu: the share of one core the process uses over 10 s while the
//     transfer manager shows and nothing changes ("cpu_percent").
// Bounds: a frame within 8 ms (120 frames a second are possible); idle
// under 1 % of a core; the first frame within 300 ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/window/ScreenWindow.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "support/ui/FileListController.h"
#include "support/system/TempDirectory.h"
#include "support/app/TransferArchives.h"
#include "support/system/XvfbDisplay.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testsupport::TempDirectory;
using velora::testsupport::TransferArchives;
using velora::testsupport::XvfbDisplay;

namespace {

constexpr int kTasks = 12;
constexpr const char* kUser = "13800000000";
constexpr CGFloat kNotch = 40;

using Clocked = std::chrono::steady_clock;

double secondsSince(Clocked::time_point start) {
    return std::chrono::duration<double>(Clocked::now() - start).count();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The X server all the benchmarks draw on; started before anything else.
XvfbDisplay* display() {
    static std::unique_ptr<XvfbDisplay> shared = XvfbDisplay::start();
    return shared.get();
}

// The transfer manager in its 320 x 480 popover over the screen, with
// tasks of both queues read from their archives.
class TransferManagerScene {
public:
    TransferManagerScene() {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        Paths::setDataDirectory(folder_.path().string());
        UserDefaults::resetStandardUserDefaults();
        AppContextManagement::shareAppContextManagement().setUserID(kUser);
        TransferArchives::write(kTasks, kUser);
        Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
        Uploader::sharedUploaderWithTarget().reloadUploadData();
        window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        host_ = std::make_shared<UIViewController>();
        host_->view()->setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        screen_ = UpDownloaderViewController::create();
        popover_ = std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(screen_));
        popover_->setPopoverContentSize({320, 480});
        popover_->presentPopoverFromRect({{40, 20}, {60, 44}}, *host_->view(), UIPopoverArrowDirectionUp, false);
    }
    ~TransferManagerScene() {
        popover_->dismissPopoverAnimated(false);
        Paths::setDataDirectory("");
    }

    // The first shown download a step further on, as its transfer tells.
    void moveADownloadOn() {
        const auto& task = Downloader::sharedDownloaderWithTarget(nullptr).downloadTaskInfos().front();
        task->setProgressed(task->progressed() >= 1 ? 0 : task->progressed() + 0.01f);
        NotificationCenter::defaultCenter().post(Downloader::kDownloadProgressNotification, task.get());
    }

private:
    TempDirectory folder_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIViewController> host_;
    std::shared_ptr<UpDownloaderViewController> screen_;
    std::shared_ptr<UIPopoverController> popover_;
};

std::unique_ptr<ScreenWindow> openWindow() {
    auto window = ScreenWindow::open();
    if (window) window->redraw();
    return window;
}

void BM_FirstFrame(benchmark::State& state) {
    if (!display()) return state.SkipWithError("Xvfb is not installed");
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return state.SkipWithError("no pipe");
        const pid_t child = fork();
        if (child == 0) {
            const auto start = Clocked::now();
            TransferManagerScene scene;
            auto window = openWindow();
            const double elapsed = window ? secondsSince(start) : -1;
            (void)!write(pipeEnds[1], &elapsed, sizeof elapsed);
            _exit(0);
        }
        close(pipeEnds[1]);
        double elapsed = -1;
        (void)!read(pipeEnds[0], &elapsed, sizeof elapsed);
        close(pipeEnds[0]);
        waitpid(child, nullptr, 0);
        if (elapsed < 0) return state.SkipWithError("no window");
        state.SetIterationTime(elapsed);
    }
}

void BM_TransferManagerProgressFrame(benchmark::State& state) {
    if (!display()) return state.SkipWithError("Xvfb is not installed");
    TransferManagerScene scene;
    auto window = openWindow();
    if (!window) return state.SkipWithError("no window");
    for (auto _ : state) {
        scene.moveADownloadOn();
        window->redraw();
    }
}

void BM_FullScreenTableScrollFrame(benchmark::State& state) {
    if (!display()) return state.SkipWithError("Xvfb is not installed");
    auto screen = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    // A hundred sections of files, under a navigation bar.
    auto list = std::make_shared<velora::testsupport::FileListController>(100);
    list->setTitle("我的文档");
    screen->setRootViewController(std::make_shared<UINavigationController>(list));
    screen->makeKeyAndVisible();
    auto window = openWindow();
    if (!window) return state.SkipWithError("no window");
    UITableView& table = *list->tableView();
    for (auto _ : state) {
        const CGFloat next = table.contentOffset().y + kNotch;
        table.setContentOffset({0, next > table.maximumContentOffset().y ? 0 : next});
        window->redraw();
    }
}

void BM_IdleCpu(benchmark::State& state) {
    if (!display()) return state.SkipWithError("Xvfb is not installed");
    TransferManagerScene scene;
    auto window = openWindow();
    if (!window) return state.SkipWithError("no window");
    window->attach([] {});
    // Whatever the first showing asks for settles first.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
    double used = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        // Served as the application serves it: runUntil would wake every few
        // milliseconds to look at its predicate.
        auto stop = RunLoop::main().performAfter(std::chrono::seconds(10), [] { RunLoop::main().stop(); });
        RunLoop::main().run();
        used = cpuSeconds() - before;
    }
    state.counters["cpu_percent"] = used / 10 * 100;
}

}  // namespace

BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_TransferManagerProgressFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenTableScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
