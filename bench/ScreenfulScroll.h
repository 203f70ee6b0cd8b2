#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/graphics/BitmapContext.h"
#include "platform/stores/ThumbnailCache.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/ViewRenderer.h"
#include "support/system/ProcessMemory.h"

// Scrolls `table` one screenful down and back up each iteration, calling
// `settle` after each move, then lays out and draws the whole screen into a
// bitmap as the window draws a frame; records
// "time_per_screenful_us", "peak_growth_KiB" (from `peakBefore`) and
// "cached_thumbnails".
inline void scrollScreenfuls(benchmark::State& state, velora::platform::ui::UITableView& table,
                             const std::function<void()>& settle, long peakBefore) {
    using namespace velora::platform::ui;
    using velora::testsupport::ProcessMemory;
    const CGFloat screenful = table.bounds().size.height;
    const auto screen = velora::platform::graphics::BitmapContext::create(UIScreen::mainScreen().bounds().size, true);
    long screenfuls = 0;
    std::chrono::duration<double, std::micro> scrolling{};
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        for (const CGFloat offset : {screenful, CGFloat(0)}) {
            table.setContentOffset({0, offset});
            settle();
            table.layoutIfNeeded();
            ViewRenderer::layoutScreen();
            ViewRenderer::drawScreen(screen->context());
            ++screenfuls;
        }
        scrolling += std::chrono::steady_clock::now() - begun;
    }
    state.counters["time_per_screenful_us"] = scrolling.count() / static_cast<double>(std::max(1L, screenfuls));
    state.counters["peak_growth_KiB"] = static_cast<double>(ProcessMemory::statusKiB("VmHWM:") - peakBefore);
    state.counters["cached_thumbnails"] =
        static_cast<double>(velora::platform::stores::ThumbnailCache::shared().count());
}
