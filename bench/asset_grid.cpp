// The asset grid of the photo pickers over an album of generated photos
// with EXIF dates, shown through the test driver: 10,000 of the sample
// 16 x 8 JPEG, or 200 camera-size (3264 x 2448) JPEGs (the second
// argument 1). "ready_ms" is the time from pushing the grid to "上传"
// enabled with the first screenful of thumbnails shown; "first_scroll_ms"
// the first scroll one screenful down and back, which makes the second
// screenful's thumbnails; each iteration then scrolls one screenful down
// and back up within the thumbnails the cache keeps, each step laid out and
// drawn whole as the window draws a frame ("time_per_screenful_us"). "peak_growth_KiB" is how far the process's
// peak memory rose over the whole run. BM_AlbumEnumeration, the peer,
// enumerates the same album's photos through the library alone.
//
// Bound (Release): ready within 500 ms for 10,000 photos, a cached
// screenful within one 60 Hz frame (16,667 us), and peak growth under
// 2 KiB a photo plus the bounded thumbnail cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Classes/photos/picker/ApAssetTablePicker.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/UIDriver.h"
#include "ScreenfulScroll.h"
#include "support/stores/GeneratedAlbum.h"
#include "support/system/ProcessMemory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ProcessMemory;
using velora::testsupport::generatedAlbumFolder;
using velora::testsupport::generatedCameraAlbumFolder;

namespace {

// The album of the benchmark's arguments: the count, and 1 for camera-size
// photos.
void useAlbum(benchmark::State& state) {
    const int photos = static_cast<int>(state.range(0));
    const bool camera = state.range(1) != 0;
    const auto& folder = camera ? generatedCameraAlbumFolder(photos) : generatedAlbumFolder(photos);
    Paths::setDataDirectory(folder.path().string());
    state.SetLabel(camera ? "3264x2448" : "16x8");
}

std::chrono::duration<double, std::milli> scrollOnceDownAndBack(UITableView& table) {
    const auto start = std::chrono::steady_clock::now();
    for (const CGFloat offset : {table.bounds().size.height, CGFloat(0)}) {
        table.setContentOffset({0, offset});
        table.layoutIfNeeded();
    }
    return std::chrono::steady_clock::now() - start;
}

stores::AssetsGroupRef savedPhotos() {
    stores::AssetsGroupRef saved;
    bool done = false;
    stores::AssetsLibrary().enumerateGroupsWithTypes(
        stores::AssetsGroup::kTypeSavedPhotos,
        [&](const stores::AssetsGroupRef& group, bool&) {
            if (!group) done = true;
            else saved = group;
        },
        [&](const ErrorRef&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, std::chrono::minutes(5));
    if (saved) saved->setAssetsFilter(stores::AssetsGroup::Filter::AllPhotos);
    return saved;
}

void BM_AssetGrid(benchmark::State& state) {
    useAlbum(state);
    stores::ThumbnailCache::shared().removeAll();
    const auto album = savedPhotos();
    ProcessMemory::resetPeak();
    const long before = ProcessMemory::statusKiB("VmHWM:");

    UIDriver driver;
    auto grid = std::make_shared<velora::app::ApAssetTablePicker>();
    grid->setAssetGroup(album);
    const auto start = std::chrono::steady_clock::now();
    driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(grid));
    grid->tableView()->layoutIfNeeded();
    const std::chrono::duration<double, std::milli> ready = std::chrono::steady_clock::now() - start;
    if (!grid->uploadButton()->isEnabled()) state.SkipWithError("the grid is not ready");

    const auto firstScroll = scrollOnceDownAndBack(*grid->tableView());
    scrollScreenfuls(state, *grid->tableView(), [] {}, before);
    state.counters["ready_ms"] = ready.count();
    state.counters["first_scroll_ms"] = firstScroll.count();
    driver.keyWindow()->setRootViewController(nullptr);
    Paths::setDataDirectory("");
}

void BM_AlbumEnumeration(benchmark::State& state) {
    useAlbum(state);
    const auto album = savedPhotos();
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = 0;
        album->enumerateAssets([&](const stores::AssetRef& asset, std::size_t, bool&) {
            if (asset) ++listed;
        });
    }
    state.counters["photos"] = static_cast<double>(listed);
    Paths::setDataDirectory("");
}

BENCHMARK(BM_AlbumEnumeration)->Args({10000, 0})->Args({200, 1})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AssetGrid)->Args({10000, 0})->Args({200, 1})->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
