// The transfer manager with 2,000 in-progress tasks (1,000 downloads and
// 1,000 uploads) and 2,000 finished records (1,000 of each queue) in the
// shared queues, read back from their archives: rebuilding the in-progress
// tab and reloading the table, rebuilding the finished tab (the exchange
// sort of the records by their completion times) and reloading the table,
// and one progress notification of a shown download.
//
// Bound: each within one 60 Hz frame (16 ms) in the Release build.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/testing/UIDriver.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "support/system/TempDirectory.h"
#include "support/app/TransferArchives.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

constexpr int kEach = 1000;
// Names the user twice over: the session's user ID and the archives' owner are both taken from
// here, so the two cannot drift apart.
constexpr const char* kUser = "13800000000";

// Owns the data folder, window and transfer screen that the benchmarks work on, and fills the
// process-wide queues behind them.
class TransferManagerBench {
public:
    // The order matters: the data directory is redirected before anything is written, the archives
    // exist before the two queues reload, and the screen is created once the queues are filled.
    TransferManagerBench() {
        Paths::setDataDirectory(folder_.path().string());
        UserDefaults::resetStandardUserDefaults();
        AppContextManagement::shareAppContextManagement().setUserID(kUser);
        velora::testsupport::TransferArchives::write(kEach, kUser);
        Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
        Uploader::sharedUploaderWithTarget().reloadUploadData();
        screen_ = UpDownloaderViewController::create();
        navigation_ = std::make_shared<UINavigationController>(screen_);
        driver_.keyWindow()->setRootViewController(navigation_);
        driver_.settle();
    }
    // Takes the screen out of the window before the directory and defaults are reset; the members
    // themselves go only after this body.
    ~TransferManagerBench() {
        driver_.keyWindow()->setRootViewController(nullptr);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }
    UpDownloaderViewController& screen() { return *screen_; }
    UIDriver& driver() { return driver_; }

private:
    // Declared first and so destroyed last, which keeps the folder in place while the driver and
    // the controllers are torn down.
    velora::testsupport::TempDirectory folder_;
    UIDriver driver_;
    std::shared_ptr<UpDownloaderViewController> screen_;
    std::shared_ptr<UINavigationController> navigation_;
};

// Built on the first call and kept until the process exits, so set-up stays outside the timed
// loops, but a tab change made by one benchmark is still there for the next.
TransferManagerBench& bench() {
    static TransferManagerBench shared;
    return shared;
}

void BM_RebuildInProgressTab(benchmark::State& state) {
    auto& screen = bench().screen();
    for (auto _ : state) {
        screen.displayInterfaceStateControl();
        screen.tableView()->reloadData();
        // Lays the table out inside the timed pass, so the cost of the reloaded rows is counted
        // here.
        screen.tableView()->layoutIfNeeded();
    }
    state.counters["rows"] = static_cast<double>(screen.upDownloadTaskArray().size());
}

void BM_RebuildFinishedTab(benchmark::State& state) {
    auto& screen = bench().screen();
    // Switches tabs before the loop, leaving the switch itself untimed.
    screen.transmissionCompleteBtnEvents();
    const auto& downloads = Downloader::sharedDownloaderWithTarget(nullptr).finishedTaskInfos();
    const auto& uploads = Uploader::sharedUploaderWithTarget().finishedTaskInfos();
    for (auto _ : state) {
        screen.upDownloadFinishedTaskInfosArrayMerger(downloads, uploads);
        screen.tableView()->reloadData();
        screen.tableView()->layoutIfNeeded();
    }
    state.counters["rows"] = static_cast<double>(screen.upDownloadFinishedTaskInfos().size());
    // Puts the shared screen back on the in-progress tab for whichever benchmark runs next.
    screen.transmissionBtnEvents();
}

void BM_OneProgressUpdate(benchmark::State& state) {
    auto& screen = bench().screen();
    const auto& downloads = Downloader::sharedDownloaderWithTarget(nullptr).downloadTaskInfos();
    // Row 0's taskSubscript serves as an index into the download list, so that row has to be a
    // download; at() throws if either list is too short.
    const auto* shown = downloads.at(static_cast<std::size_t>(screen.upDownloadTaskArray().at(0).taskSubscript)).get();
    for (auto _ : state) {
        NotificationCenter::defaultCenter().post(Downloader::kDownloadProgressNotification, shown);
    }
}

}  // namespace

BENCHMARK(BM_RebuildInProgressTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildFinishedTab)->Unit(benchmark::kMillisecond);
// Shown in microseconds, so the 16 ms bound reads as 16,000 here.
BENCHMARK(BM_OneProgressUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
