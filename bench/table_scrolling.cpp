// Scrolling a table from its top to its bottom through the test driver,
// headless, one screenful (748 points, 17 rows) per drag, as a person would
// page through a long list. Reports the time per screenful, the cells the
// data source made, and how far the process's peak memory rose during the
// scroll ("peak_growth_KiB").
//
// Bound: at most one screenful of cells plus one is ever made (18), and the
// peak memory growth stays under 1 MiB whatever the row count, since rows of
// the table's row height keep no per-row state and rows out of view give
// their cells back for reuse. Compare the 1,000, 10,000 and 100,000 row runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "platform/ui/tables/UITableView.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/ProcessMemory.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ProcessMemory;

namespace {

constexpr CGFloat kScreenful = 748;

class ManyRows : public UITableViewDataSource {
public:
    explicit ManyRows(int rows) : rows_(rows) {}
    int cellsMade = 0;

    int tableViewNumberOfRowsInSection(UITableView&, int) override { return rows_; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            ++cellsMade;
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "row");
        }
        cell->textLabel()->setText("文件 " + std::to_string(path.row()));
        cell->detailTextLabel()->setText(std::to_string(path.row() * 1024) + " KB");
        return cell;
    }

private:
    int rows_;
};

void BM_ScrollTableTopToBottom(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    UIDriver driver;
    auto source = std::make_shared<ManyRows>(rows);
    auto table = std::make_shared<UITableView>(CGRect{{0, 20}, {1024, kScreenful}});
    table->setDataSource(source);
    driver.show(table);
    const CGFloat bottom = table->maximumContentOffset().y;
    long screenfuls = 0;
    long peakGrowth = 0;
    std::chrono::duration<double, std::micro> scrolling{};
    for (auto _ : state) {
        state.PauseTiming();
        table->setContentOffset({0, 0});
        driver.settle();
        ProcessMemory::resetPeak();
        const long before = ProcessMemory::statusKiB("VmHWM:");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        while (table->contentOffset().y < bottom) {
            auto touch = driver.touchDown({512, 760});
            for (int step = 1; step <= 8; ++step) driver.touchMove(touch, {512, 760 - kScreenful * step / 8});
            driver.touchUp(touch);
            ++screenfuls;
        }
        scrolling += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        peakGrowth = std::max(peakGrowth, ProcessMemory::statusKiB("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(screenfuls);
    state.counters["time_per_screenful_us"] = scrolling.count() / static_cast<double>(std::max(1L, screenfuls));
    state.counters["cells_made"] = source->cellsMade;
    state.counters["peak_growth_KiB"] = static_cast<double>(peakGrowth);
}

BENCHMARK(BM_ScrollTableTopToBottom)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
