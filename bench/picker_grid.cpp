// The image picker's grid over a saved-photos album of generated photos
// (the sample 16 x 8 JPEG with EXIF dates), shown full screen through the test
// driver: "first_screenful_ms" is the time from presenting the picker to its
// first screenful of thumbnails (every thumbnail made from its file), then
// each iteration scrolls one screenful down and back up within the
// thumbnails the cache keeps, each step laid out and drawn whole as the
// window draws a frame ("time_per_screenful_us"). "peak_growth_KiB" is
// how far the process's peak memory rose over the whole run.
//
// Bound: a cached screenful within one 60 Hz frame (16,667 us), and the peak
// growth not rising with the album's size (compare 1,000 and 10,000), since
// only the rows in view have tiles and the thumbnail cache is bounded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/foundation/Paths.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/controllers/UITableViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "ScreenfulScroll.h"
#include "support/stores/GeneratedAlbum.h"
#include "support/system/ProcessMemory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ProcessMemory;
using velora::testsupport::generatedAlbumFolder;

namespace {

void BM_PickerGrid(benchmark::State& state) {
    const int photos = static_cast<int>(state.range(0));
    Paths::setDataDirectory(generatedAlbumFolder(photos).path().string());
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
    scrollScreenfuls(state, *table, [&] { driver.settle(); }, before);
    picker->dismissModalViewControllerAnimated(false);
    driver.settle();
    state.counters["first_screenful_ms"] = first.count();
    Paths::setDataDirectory("");
}

BENCHMARK(BM_PickerGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
