// The document viewer on a 200 MB text file in the local documents folder:
// from opening it (its beginning read and decoded as the viewer reads a
// text, then handed to the web view at the viewer's size) to its first
// screen drawn; then how long a tap waits while the rest of the page is
// laid out: a task posted as each one runs, the longest wait
// ("longest_wait_ms") until the page is laid out, with the resident
// memory's peak ("peak_rss_MiB"). The same for a text the web view fetches
// itself from a loopback server and tells by its content.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Classes/media/DocumentSource.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/web/UIWebView.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"
#include "testserver/TestServer.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::testsupport;

namespace {

constexpr std::size_t kDocumentBytes = 200u << 20;
constexpr CGFloat kViewWidth = 818;
constexpr CGFloat kViewHeight = 655;

// Lines of a novel's length, in Chinese with some Latin.
std::string someLines() {
    std::string lines;
    for (int line = 0; line < 200; ++line) {
        lines += "第" + std::to_string(line) + "行：云端文档的内容，一段中文与 some Latin words 混在一起。\n";
    }
    return lines;
}

struct Document {
    TempDirectory data;
    std::string path;

    Document() {
        Paths::setDataDirectory(data.path().string());
        const std::string folder = Paths::documentsDirectory() + "/docFile";
        FileManager::defaultManager().createDirectory(folder, true);
        path = folder + "/长篇.txt";
        std::ofstream file(path, std::ios::binary);
        const std::string lines = someLines();
        for (std::size_t written = 0; written < kDocumentBytes; written += lines.size()) file << lines;
    }
};

Document& document() {
    static Document made;
    return made;
}

void draw(UIWebView& view) {
    UIGraphicsBeginImageContextWithOptions({kViewWidth, kViewHeight}, true, 1);
    ViewRenderer::drawContent(view, *UIGraphicsGetCurrentContext());
    benchmark::DoNotOptimize(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}

void waitForLoad(UIWebView& view) {
    RunLoop::main().runUntil([&] { return !view.isLoading(); }, std::chrono::minutes(5));
    if (view.page().elements().empty()) throw std::runtime_error("the text did not show");
}

// The longest a posted task waits, posted again as each runs, until the page is laid out.
double longestWaitMs(const UIWebView& view) {
    double longest = 0;
    while (view.isLayingOut()) {
        bool answered = false;
        const auto posted = std::chrono::steady_clock::now();
        RunLoop::main().post([&answered] { answered = true; });
        RunLoop::main().runUntil([&] { return answered; }, std::chrono::minutes(5));
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted).count());
    }
    return longest;
}

void report(benchmark::State& state, double longestWait) {
    state.counters["longest_wait_ms"] = longestWait;
    state.counters["peak_rss_MiB"] = static_cast<double>(ProcessMemory::statusKiB("VmHWM:")) / 1024;
}

void BM_LocalTextToFirstScreen(benchmark::State& state) {
    const std::string path = document().path;
    double longestWait = 0;
    for (auto _ : state) {
        auto view = std::make_shared<UIWebView>(CGRect{{0, 0}, {kViewWidth, kViewHeight}});
        const std::string text = velora::app::DocumentSource::readText(path, true).value();
        view->loadData(Bytes(text.begin(), text.end()), "text/plain", "utf-8", std::nullopt);
        waitForLoad(*view);
        draw(*view);
        state.PauseTiming();
        longestWait = std::max(longestWait, longestWaitMs(*view));
        state.ResumeTiming();
    }
    report(state, longestWait);
}
BENCHMARK(BM_LocalTextToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FetchedTextToFirstScreen(benchmark::State& state) {
    velora::testserver::TestServer server;
    const std::string lines = someLines();
    server.route("GET", "/present/4711", [&lines](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kDocumentBytes, "application/octet-stream",
                                      [&lines](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          const std::size_t at = offset % lines.size();
                                          return sink.write(lines.data() + at, std::min(length, lines.size() - at));
                                      });
    });
    server.start();
    const Url url = *Url::parse(server.baseUrl() + "/present/4711");
    double longestWait = 0;
    for (auto _ : state) {
        auto view = std::make_shared<UIWebView>(CGRect{{0, 0}, {kViewWidth, kViewHeight}});
        view->loadRequest(net::URLRequest(url));
        waitForLoad(*view);
        draw(*view);
        state.PauseTiming();
        longestWait = std::max(longestWait, longestWaitMs(*view));
        state.ResumeTiming();
    }
    report(state, longestWait);
}
BENCHMARK(BM_FetchedTextToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
