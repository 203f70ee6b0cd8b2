// The file manager's folder list over a folder of 10,000 files and 200
// sub-folders in the cached tree, headless: refreshUI (both sorts and the
// reload), and scrolling from top to bottom through the test driver one
// screenful (625 points, 12.5 rows, up to 14 rows in part) per drag. Reports
// the time per refresh and per screenful, the rows the list made of each kind
// (folder rows and file rows are reused apart) and how far the process's
// peak memory rose while scrolling: on the first pass ("first_pass_KiB",
// which fills the font and picture caches once) and on the passes after it
// ("peak_growth_KiB"). Side by side, the plain table of
// bench_table_scrolling: 10,000 rows in one section, where the folder list
// has one section per row.
//
// Bound: a refresh and a screenful each within one 60 Hz frame (16 ms) in
// the Release build; of each kind at most a screenful plus one rows made
// (15); peak growth after the first pass under 1 MiB whatever the count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/ProcessMemory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using namespace velora::app;
using velora::testsupport::ProcessMemory;

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 200;
constexpr CGFloat kTableTop = 81;
constexpr CGFloat kTableHeight = 625;

std::string stamp(int i) {
    char text[15];
    std::snprintf(text, sizeof text, "2013%010d", (i * 7919) % 1000000000);
    return text;
}

// The root holds one folder with the many files and sub-folders.
std::string buildTree() {
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    auto& tree = CloudModelControl::defaultCloudModelControl();
    const Dict empty;
    auto root = std::make_shared<CloudFoldModel>();
    root->initWithDic(&empty);
    root->setFoldIDString("root");
    root->setFoldPathString("/root");
    auto big = std::make_shared<CloudFoldModel>();
    big->initWithDic(&empty);
    big->setFoldIDString("big");
    big->setFoldNameString("Big");
    big->setFoldPathString("/root/big");
    for (int i = 0; i < kFolders; ++i) {
        auto folder = std::make_shared<CloudFoldModel>();
        folder->initWithDic(&empty);
        folder->setFoldIDString("d" + std::to_string(i));
        folder->setFoldNameString("文件夹 " + std::to_string(i));
        folder->setFoldIsSystemFold(i % 50 == 0 ? "1" : "0");
        folder->setFoldUpdateTimeString(stamp(i));
        big->subFoldArray().push_back(folder);
    }
    for (int i = 0; i < kFiles; ++i) {
        auto file = std::make_shared<CloudFileModel>();
        file->setFileIDString("f" + std::to_string(i));
        file->setFileWebNameString("文件 " + std::to_string(i) + ".pdf");
        file->setFileStyleString("5");
        file->setFileSuffix("pdf");
        file->setFileSizeString(std::to_string(i * 1024));
        file->setFileUpdateTime(stamp(i));
        big->subFileArray().push_back(file);
    }
    root->subFoldArray().push_back(big);
    tree.setDropBox(root);
    return "/root/big";
}

void BM_FolderListRefresh(benchmark::State& state) {
    UIDriver driver;
    const std::string path = buildTree();
    auto list = CloudFileFoldManagerV::create({{0, 0}, {818, 768}}, false);
    list->setFoldPathStr(path);
    driver.show(list);
    for (auto _ : state) list->refreshUI();
    state.counters["sections"] = list->tableView()->numberOfSections();
}

void BM_FolderListScroll(benchmark::State& state) {
    UIDriver driver;
    const std::string path = buildTree();
    auto list = CloudFileFoldManagerV::create({{0, 0}, {818, 768}}, false);
    list->setFoldPathStr(path);
    driver.show(list);
    list->refreshUI();
    auto table = list->tableView();
    const CGFloat bottom = table->maximumContentOffset().y;
    long screenfuls = 0;
    long firstPass = -1;
    long peakGrowth = 0;
    std::chrono::duration<double, std::micro> scrolling{};
    const CGFloat startY = kTableTop + kTableHeight - 5;
    for (auto _ : state) {
        state.PauseTiming();
        table->setContentOffset({0, 0});
        driver.settle();
        ProcessMemory::resetPeak();
        const long before = ProcessMemory::statusKiB("VmHWM:");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        while (table->contentOffset().y < bottom) {
            auto touch = driver.touchDown({400, startY});
            for (int step = 1; step <= 8; ++step) {
                driver.touchMove(touch, {400, startY - (kTableHeight - 10) * step / 8});
            }
            driver.touchUp(touch);
            ++screenfuls;
        }
        scrolling += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        const long growth = ProcessMemory::statusKiB("VmHWM:") - before;
        if (firstPass < 0) firstPass = growth;
        else peakGrowth = std::max(peakGrowth, growth);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(screenfuls);
    state.counters["time_per_screenful_us"] = scrolling.count() / static_cast<double>(std::max(1L, screenfuls));
    // At the bottom every folder row is put by for reuse and the file rows
    // are shown or put by.
    state.counters["folder_rows_made"] =
        static_cast<double>(table->reusableCellCount(CloudManagerFoldCell::kReuseIdentifier));
    state.counters["file_rows_made"] = static_cast<double>(
        table->reusableCellCount(cloudManagerFileCell::kReuseIdentifier) + table->visibleCells().size());
    state.counters["first_pass_KiB"] = static_cast<double>(firstPass);
    state.counters["peak_growth_KiB"] = static_cast<double>(peakGrowth);
}

BENCHMARK(BM_FolderListRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderListScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
