// The web view on a 300-page PDF in the local documents folder, as the
// document viewer opens it: from the load to the first page drawn at the
// viewer's width, beside `pdftoppm -f 1 -l 1` drawing the same page at the
// same pixel size; then scrolling through every page, with the resident
// memory above its level after the first page ("rss_growth_MiB").
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/ViewRenderer.h"
#include "support/system/ProcessMemory.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::testsupport;

namespace {

constexpr int kPages = 300;
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
// The viewer's web view.
constexpr CGFloat kViewWidth = 818;
constexpr CGFloat kViewHeight = 655;

// A page of text under a coloured band, as a report's page might be.
void drawPage(graphics::GraphicsContext& context, int number) {
    context.setFillColor(graphics::Color::rgb(0.1, 0.3, 0.8));
    context.fillRect({{0, 0}, {kPageWidth, 80}});
    context.setFillColor(graphics::Color::black());
    for (int line = 0; line < 30; ++line) {
        graphics::StringDrawing::drawAtPoint(context,
                                             "第 " + std::to_string(number) + " 页 季度报告 line " + std::to_string(line),
                                             {40, 110.0 + line * 22}, graphics::Font::systemFont(14));
    }
}

struct Document {
    TempDirectory data;
    std::string path;

    Document() {
        Paths::setDataDirectory(data.path().string());
        const std::string folder = Paths::documentsDirectory() + "/docFile";
        FileManager::defaultManager().createDirectory(folder, true);
        path = folder + "/报告.pdf";
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
        cairo_t* cr = cairo_create(surface);
        {
            graphics::GraphicsContext context(cr);
            for (int page = 1; page <= kPages; ++page) {
                drawPage(context, page);
                cairo_show_page(cr);
            }
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

Document& document() {
    static Document made;
    return made;
}

std::shared_ptr<UIWebView> loaded() {
    auto view = std::make_shared<UIWebView>(CGRect{{0, 0}, {kViewWidth, kViewHeight}});
    view->loadRequest(net::URLRequest(Url::fileURLWithPath(document().path)));
    RunLoop::main().runUntil([&] { return !view->isLoading(); }, std::chrono::seconds(60));
    if (!view->page().pdf()) throw std::runtime_error("the PDF did not load");
    return view;
}

void draw(UIWebView& view) {
    UIGraphicsBeginImageContextWithOptions({kViewWidth, kViewHeight}, true, 1);
    ViewRenderer::drawContent(view, *UIGraphicsGetCurrentContext());
    benchmark::DoNotOptimize(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}

void BM_LoadToFirstPage(benchmark::State& state) {
    document();
    for (auto _ : state) {
        auto view = loaded();
        draw(*view);
    }
}
BENCHMARK(BM_LoadToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftoppmFirstPage(benchmark::State& state) {
    const std::string path = document().path;
    const std::string out = document().data / "page";
    // The resolution that makes the page as many pixels wide as the view.
    const std::string dpi = std::to_string(72.0 * kViewWidth / kPageWidth);
    for (auto _ : state) {
        ProgramRun::runToEnd({"pdftoppm", "-f", "1", "-l", "1", "-r", dpi, "-png", path, out});
    }
}
BENCHMARK(BM_PdftoppmFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollThroughAllPages(benchmark::State& state) {
    document();
    long growthKiB = 0;
    for (auto _ : state) {
        auto view = loaded();
        draw(*view);
        const long afterFirst = ProcessMemory::statusKiB("VmRSS:");
        ProcessMemory::resetPeak();
        const CGFloat height = view->scrollView().contentSize().height;
        for (CGFloat offset = 0; offset + kViewHeight <= height; offset += kViewHeight / 2) {
            view->scrollView().setContentOffset({0, offset});
            draw(*view);
        }
        growthKiB = std::max(growthKiB, ProcessMemory::statusKiB("VmHWM:") - afterFirst);
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(growthKiB) / 1024;
}
BENCHMARK(BM_ScrollThroughAllPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
