// The cloud contact book over a query reply of 1,000 and of 10,000 contacts
// (Chinese, Latin and digit names), headless through the test driver: from
// the reply to the grouped table shown (the list read, filed "A" to "Z" and
// "#", the first screenful laid out), a jump through the letter index, and a
// one-screen scroll. "cells" reports the rows the table made by the end of
// the scrolls through the whole book, "rss_growth_KiB" how far the resident
// memory rose over them from the shown table.
//
// Bound (Release): the reply to the shown table within 150 ms; an index jump
// and a one-screen scroll each within one 60 Hz frame (16 ms); cells and
// memory growth the same at 1,000 and at 10,000 contacts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Classes/contacts/CloudContactsViewController.h"
#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/ProcessMemory.h"

using namespace velora::platform::ui;
using velora::app::CloudContactsViewController;
using velora::testsupport::ProcessMemory;

namespace {

constexpr const char* kIndexJumps[] = {"M", "#", "B", "Z", "W"};

std::string nameOf(int i) {
    static const char* const kSurnames[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    static const char* const kGiven[] = {"三", "四", "伟", "芳", "娜", "敏", "静", "丽", "强", "磊"};
    switch (i % 4) {
    case 0:
    case 1: return std::string(kSurnames[i % 10]) + kGiven[(i / 10) % 10] + kGiven[(i / 100) % 10];
    case 2: return std::string(1, static_cast<char>('a' + (i / 4) % 26)) + "lex " + std::to_string(i);
    default: return std::to_string(i) + "号";
    }
}

std::string queryReply(int count) {
    std::string json = R"({"contactList":[)";
    for (int i = 0; i < count; ++i) {
        json += (i ? "," : "") + std::string(R"({"contactId":")") + std::to_string(i) + R"(","name":")" + nameOf(i) + "\"}";
    }
    return json + "]}";
}

class ContactsBench {
public:
    explicit ContactsBench(int count) : reply(queryReply(count)) {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        // The screen's own query goes nowhere: the reply is handed over.
        velora::app::ContactSyncSettings::shared().setBaseAddress("http://127.0.0.1:9");
    }

    std::shared_ptr<CloudContactsViewController> loadScreen() {
        auto screen = std::make_shared<CloudContactsViewController>();
        driver.show(screen->view());
        return screen;
    }

    static void showReply(CloudContactsViewController& screen, const std::string& reply) {
        screen.synContactSucess(reply);
        screen.table()->layoutIfNeeded();
    }

    std::shared_ptr<CloudContactsViewController> open() {
        auto screen = loadScreen();
        showReply(*screen, reply);
        return screen;
    }

    const std::string reply;
    testing::UIDriver driver;
};

void BM_CloudContactsReplyToTable(benchmark::State& state) {
    ContactsBench bench(static_cast<int>(state.range(0)));
    std::size_t sections = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = bench.loadScreen();
        state.ResumeTiming();
        ContactsBench::showReply(*screen, bench.reply);
        state.PauseTiming();
        sections = screen->sectionArray().size();
        screen->view()->removeFromSuperview();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["sections"] = static_cast<double>(sections);
}
BENCHMARK(BM_CloudContactsReplyToTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CloudContactsIndexJump(benchmark::State& state) {
    ContactsBench bench(static_cast<int>(state.range(0)));
    auto screen = bench.open();
    UITableView& table = *screen->table();
    table.layoutIfNeeded();
    // What a touch on the index does, without the driver's turns of the
    // main loop around a touch.
    const auto& titles = table.sectionIndexTitles();
    std::size_t jump = 0;
    for (auto _ : state) {
        const char* letter = kIndexJumps[jump++ % std::size(kIndexJumps)];
        table.sectionIndexTitleTouched(static_cast<int>(std::find(titles.begin(), titles.end(), letter) - titles.begin()));
        table.layoutIfNeeded();
    }
    state.counters["top_section"] = static_cast<double>(table.indexPathsForVisibleRows().front().section());
}
BENCHMARK(BM_CloudContactsIndexJump)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One screenful down per iteration, back to the top after the bottom, where
// the main loop has a turn, as it has between the frames of the application
// (without it the work the rows post for the next frame piles up).
void BM_CloudContactsScreenfulScroll(benchmark::State& state) {
    ContactsBench bench(static_cast<int>(state.range(0)));
    auto screen = bench.open();
    UITableView& table = *screen->table();
    const CGFloat screenful = table.bounds().size.height;
    const CGFloat bottom = table.maximumContentOffset().y;
    const long before = ProcessMemory::statusKiB("VmRSS:");
    long peak = before;
    for (auto _ : state) {
        const CGFloat next = table.contentOffset().y >= bottom ? 0 : std::min(bottom, table.contentOffset().y + screenful);
        table.setContentOffset({0, next});
        table.layoutIfNeeded();
        if (next == 0) {
            state.PauseTiming();
            bench.driver.settle();
            peak = std::max(peak, ProcessMemory::statusKiB("VmRSS:"));
            state.ResumeTiming();
        }
    }
    state.counters["cells"] = static_cast<double>(table.visibleCells().size() + table.reusableCellCount("BaseCell"));
    state.counters["rss_growth_KiB"] = static_cast<double>(std::max(peak, ProcessMemory::statusKiB("VmRSS:")) - before);
}
BENCHMARK(BM_CloudContactsScreenfulScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
