// A 1 GiB movie picked for upload into a folder, in a window on an X server
// of its own, its event loop run as the application runs it, against
// velora-cloudsim: the picker's copy, the folder list's copy into Documents
// (PickedMovieUpload), the upload queue's digest of the file and its
// registration, until the server has answered it. What a tap waits for
// meanwhile: "longest_stall_ms", the most that a probe due every 5 ms on the
// main loop came late, and "stalls_over_100ms", how often it came more than
// 100 ms late; "pick_to_registered_s", the whole way. The movie is on the
// disk before the pick, as one in the library is.
// Bound: no stall over 100 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "Classes/filemanager/folderlist/PickedMovieUpload.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/window/ScreenWindow.h"
#include "StallProbe.h"
#include "CloudSimSession.h"
#include "support/system/TempDirectory.h"
#include "support/system/XvfbDisplay.h"
#include "testserver/CloudAccount.h"

using namespace velora::app;
using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

constexpr std::int64_t kMovieSize = 1024ll * 1024 * 1024;
constexpr auto kPatience = std::chrono::minutes(10);
using Clocked = std::chrono::steady_clock;

XvfbDisplay* display() {
    static std::unique_ptr<XvfbDisplay> shared = XvfbDisplay::start();
    return shared.get();
}

struct Setup : CloudSimSession {
    int round = 0;
};

Setup& setup() {
    static Setup shared;
    return shared;
}

// Bytes no earlier round sent, so the server never holds the movie already.
std::string writeMovie() {
    const int round = ++setup().round;
    const std::string path = setup().folder / ("picked" + std::to_string(round) + ".mov");
    std::ofstream out(path, std::ios::binary);
    std::string block(1024 * 1024, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + round * 13) % 251);
    for (std::int64_t written = 0; written < kMovieSize; written += static_cast<std::int64_t>(block.size())) {
        block[0] = static_cast<char>(written / static_cast<std::int64_t>(block.size()));
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.close();
    // On disk before the pick, as a movie in the library is.
    const int written = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(written);
    ::close(written);
    return path;
}

// The folder list's part: the picked movie goes to its upload.
class FolderListPick : public UIImagePickerControllerDelegate {
public:
    std::shared_ptr<PickedMovieUpload> upload = std::make_shared<PickedMovieUpload>();
    void imagePickerController(UIImagePickerController&, const DictRef& info) override { upload->take(info, ""); }
};

void BM_PickedMovieUntilRegistered(benchmark::State& state) {
    if (!display()) return state.SkipWithError("Xvfb is not installed");
    setup();
    std::filesystem::create_directories(Paths::documentsDirectory());
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string movie = writeMovie();
        Uploader& queue = Uploader::sharedUploaderWithTarget();
        queue.reloadUploadData();
        auto screen = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        auto picker = std::make_shared<UIImagePickerController>();
        picker->setMediaTypes({UIImagePickerController::kMediaTypeMovie});
        auto pick = std::make_shared<FolderListPick>();
        picker->setDelegate(pick);
        screen->setRootViewController(picker);
        screen->makeKeyAndVisible();
        auto window = ScreenWindow::open();
        if (!window) return state.SkipWithError("no window");
        window->attach([] {});
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
        state.ResumeTiming();

        const auto start = Clocked::now();
        StallProbe probe;
        if (!picker->pickFile(movie)) return state.SkipWithError("the movie was not picked");
        const bool registered = RunLoop::main().runUntil(
            [&] {
                return !picker->isCopyingMovie() && !pick->upload->isCopying() && !pick->upload->name().empty() &&
                       queue.uploadInfos().empty() && !queue.uploadTasks().empty();
            },
            kPatience);
        if (!registered) return state.SkipWithError("the registration was not answered");
        state.counters["pick_to_registered_s"] = std::chrono::duration<double>(Clocked::now() - start).count();
        state.counters["longest_stall_ms"] = probe.longestMs();
        state.counters["stalls_over_100ms"] = probe.over100Ms();

        state.PauseTiming();
        for (const auto& task : Uploader::Tasks(queue.uploadTasks())) {
            queue.deleteUploadTask(task->taskID(), CloudAccount::kDefaultMobileNumber);
        }
        RunLoop::main().runUntil([&] { return queue.uploadTasks().empty(); }, kPatience);
        screen->setRootViewController(nullptr);
        std::filesystem::remove(movie);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PickedMovieUntilRegistered)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
