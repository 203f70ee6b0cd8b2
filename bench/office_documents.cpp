// A Word document opened in the web view, as the document viewer opens it:
// from the load to the first page drawn. The first is converted by an
// office suite started for it; every later one (the converted copy dropped
// each round, so each is converted again) by the suite kept running.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/web/OfficeConversion.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/ViewRenderer.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::testsupport;

namespace {

constexpr CGFloat kViewWidth = 818;
constexpr CGFloat kViewHeight = 655;

// A report of a few pages, made once from HTML by the office suite with a
// profile of its own.
struct Document {
    TempDirectory data;
    TempDirectory work;
    std::string path;

    Document() {
        Paths::setDataDirectory(data.path().string());
        std::ofstream page(work / "report.html");
        page << "<html><body><h1>季度报告</h1>";
        for (int paragraph = 0; paragraph < 120; ++paragraph) {
            page << "<p>第 " << paragraph << " 段: quarterly figures, 收入与支出, line after line of text.</p>";
        }
        page << "</body></html>";
        page.close();
        auto maker = ChildProcess::start(
            "soffice", {"--headless", "--norestore",
                        "-env:UserInstallation=" + Url::fileURLWithPath(work / "profile").absoluteString(),
                        "--infilter=HTML (StarWriter)", "--convert-to", "docx:MS Word 2007 XML", "--outdir",
                        work.path().string(), work / "report.html"});
        if (!maker || maker->wait(std::chrono::minutes(4)).exitStatus != 0) throw std::runtime_error("no soffice");
        path = work / "report.docx";
    }
};

Document& document() {
    static Document made;
    return made;
}

void openAndDraw() {
    FileManager::defaultManager().removeItem(OfficeConversion::cacheDirectory());
    auto view = std::make_shared<UIWebView>(CGRect{{0, 0}, {kViewWidth, kViewHeight}});
    view->loadRequest(net::URLRequest(Url::fileURLWithPath(document().path)));
    RunLoop::main().runUntil([&] { return !view->isLoading(); }, std::chrono::minutes(4));
    if (!view->page().pdf()) throw std::runtime_error("the document was not converted");
    UIGraphicsBeginImageContextWithOptions({kViewWidth, kViewHeight}, true, 1);
    ViewRenderer::drawContent(*view, *UIGraphicsGetCurrentContext());
    benchmark::DoNotOptimize(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}

void BM_FirstDocxShown(benchmark::State& state) {
    document();
    for (auto _ : state) openAndDraw();
}
BENCHMARK(BM_FirstDocxShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LaterDocxShown(benchmark::State& state) {
    // The suite kept after the first is ready once one more has gone through it.
    openAndDraw();
    for (auto _ : state) openAndDraw();
}
BENCHMARK(BM_LaterDocxShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
