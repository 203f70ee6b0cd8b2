// A Word document opened in the web view, as the document viewer opens it:
// from the load to the first page drawn. The first is converted by an
// office suite started for it. The second, opened straight after the first
// as a user opens one document after another, goes to the suite kept
// running; each round starts as the program does, with no suite running and
// none of the two converted before, on a data folder used before or new.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Two reports of a few pages, made once from HTML by the office suite with a
// profile of its own.
struct Documents {
    TempDirectory data;
    TempDirectory work;
    std::string first;
    std::string second;

    Documents() {
        Paths::setDataDirectory(data.path().string());
        std::vector<std::string> arguments = {
            "--headless", "--norestore", "-env:UserInstallation=" + Url::fileURLWithPath(work / "profile").absoluteString(),
            "--infilter=HTML (StarWriter)", "--convert-to", "docx:MS Word 2007 XML", "--outdir", work.path().string()};
        for (const char* name : {"first", "second"}) {
            writeReport(work / (std::string(name) + ".html"), name);
            arguments.push_back(work / (std::string(name) + ".html"));
        }
        auto maker = ChildProcess::start("soffice", arguments);
        if (!maker || maker->wait(std::chrono::minutes(4)).exitStatus != 0) throw std::runtime_error("no soffice");
        first = work / "first.docx";
        second = work / "second.docx";
    }

    static void writeReport(const std::string& path, const std::string& name) {
        std::ofstream page(path);
        page << "<html><body><h1>季度报告 " << name << "</h1>";
        for (int paragraph = 0; paragraph < 120; ++paragraph) {
            page << "<p>第 " << paragraph << " 段: quarterly figures, 收入与支出, line after line of text.</p>";
        }
        page << "</body></html>";
    }
};

Documents& documents() {
    static Documents made;
    return made;
}

void openAndDraw(const std::string& path) {
    auto view = std::make_shared<UIWebView>(CGRect{{0, 0}, {kViewWidth, kViewHeight}});
    // A busy machine may take longer than a user would wait; the time is what counts here.
    view->setConversionLimit(std::chrono::minutes(4));
    view->loadRequest(net::URLRequest(Url::fileURLWithPath(path)));
    RunLoop::main().runUntil([&] { return !view->isLoading(); }, std::chrono::minutes(4));
    if (!view->page().pdf()) throw std::runtime_error("the document was not converted");
    UIGraphicsBeginImageContextWithOptions({kViewWidth, kViewHeight}, true, 1);
    ViewRenderer::drawContent(*view, *UIGraphicsGetCurrentContext());
    benchmark::DoNotOptimize(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}

void BM_FirstDocxShown(benchmark::State& state) {
    documents();
    for (auto _ : state) {
        FileManager::defaultManager().removeItem(OfficeConversion::cacheDirectory());
        openAndDraw(documents().first);
    }
}
BENCHMARK(BM_FirstDocxShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SecondDocxShownStraightAfterTheFirst(benchmark::State& state) {
    // Two data folders taken in turn, each with a profile warmed before the
    // rounds: moving to the other ends the suite kept for this one, as if the
    // program had just started.
    TempDirectory folders[2];
    for (const TempDirectory& folder : folders) {
        Paths::setDataDirectory(folder.path().string());
        openAndDraw(documents().second);
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Paths::setDataDirectory(folders[round++ % 2].path().string());
        FileManager::defaultManager().removeItem(OfficeConversion::cacheDirectory());
        openAndDraw(documents().first);
        state.ResumeTiming();
        openAndDraw(documents().second);
    }
}
BENCHMARK(BM_SecondDocxShownStraightAfterTheFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// The same on a new data folder each round, as on the first launch: the
// suite has no profile yet. The first document's time is a counter.
void BM_SecondDocxShownStraightAfterTheFirstOnANewDataFolder(benchmark::State& state) {
    documents();
    // Removed after the rounds: the suite kept for one ends as the next round's first document asks.
    std::vector<std::unique_ptr<TempDirectory>> folders;
    double firstSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folders.push_back(std::make_unique<TempDirectory>());
        Paths::setDataDirectory(folders.back()->path().string());
        const auto start = std::chrono::steady_clock::now();
        openAndDraw(documents().first);
        firstSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        openAndDraw(documents().second);
    }
    state.counters["first_ms"] = benchmark::Counter(firstSeconds * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SecondDocxShownStraightAfterTheFirstOnANewDataFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
