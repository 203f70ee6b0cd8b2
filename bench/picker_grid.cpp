// The image picker's grid over a saved-photos album of generated photos
// (64 x 48 JPEGs with EXIF dates), shown full screen through the test
// driver: "first_screenful_ms" is the time from presenting the picker to its
// first screenful of thumbnails (every thumbnail made from its file), then
// each iteration scrolls one screenful down and back up within the
// thumbnails the cache keeps ("time_per_screenful_us"). "peak_growth_KiB" is
// how far the process's peak memory rose over the whole run.
//
// Bound: a cached screenful within one 60 Hz frame (16,667 us), and the peak
// growth not rising with the album's size (compare 1,000 and 10,000), since
// only the rows in view have tiles and the thumbnail cache is bounded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UITableViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/ProcessMemory.h"
#include "support/SamplePhotos.h"
#include "support/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ProcessMemory;
using velora::testsupport::TempDirectory;

namespace {

// One data folder per album size, kept for the whole run.
const TempDirectory& dataFolderWith(int photos) {
    static std::map<int, std::unique_ptr<TempDirectory>> folders;
    auto& folder = folders[photos];
    if (!folder) {
        folder = std::make_unique<TempDirectory>();
        Paths::setDataDirectory(folder->path().string());
        const std::string pictures = stores::DeviceStorePaths::picturesDirectory();
        for (int i = 0; i < photos; ++i) {
            char taken[32];
            std::snprintf(taken, sizeof taken, "2013:01:%02d %02d:%02d:%02d", 1 + i / 86400 % 28, i / 3600 % 24,
                          i / 60 % 60, i % 60);
            velora::testsupport::writePhoto(pictures + "/IMG_" + std::to_string(i) + ".JPG", taken);
        }
    }
    return *folder;
}

void BM_PickerGrid(benchmark::State& state) {
    const int photos = static_cast<int>(state.range(0));
    Paths::setDataDirectory(dataFolderWith(photos).path().string());
    stores::ThumbnailCache::shared().removeAll();
    ProcessMemory::resetPeak();
    const long before = ProcessMemory::statusKiB("VmHWM:");

    UIDriver driver;
    auto host = std::make_shared<UIViewController>();
    driver.keyWindow()->setRootViewController(host);
    driver.settle();
    const auto start = std::chrono::steady_clock::now();
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(UIImagePickerController::SourceType::SavedPhotosAlbum);
    host->presentModalViewController(picker, false);
    driver.settle();
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;

    auto table = std::dynamic_pointer_cast<UITableViewController>(picker->topViewController())->tableView();
    const CGFloat screenful = table->bounds().size.height;
    long screenfuls = 0;
    std::chrono::duration<double, std::micro> scrolling{};
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        for (const CGFloat offset : {screenful, CGFloat(0)}) {
            table->setContentOffset({0, offset});
            driver.settle();
            table->layoutIfNeeded();
            ++screenfuls;
        }
        scrolling += std::chrono::steady_clock::now() - begun;
    }
    picker->dismissModalViewControllerAnimated(false);
    driver.settle();
    state.counters["first_screenful_ms"] = first.count();
    state.counters["time_per_screenful_us"] = scrolling.count() / static_cast<double>(std::max(1L, screenfuls));
    state.counters["peak_growth_KiB"] = static_cast<double>(ProcessMemory::statusKiB("VmHWM:") - before);
    state.counters["cached_thumbnails"] = static_cast<double>(stores::ThumbnailCache::shared().count());
    Paths::setDataDirectory("");
}

BENCHMARK(BM_PickerGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
