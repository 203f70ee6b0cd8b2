// What a user waits for when the file manager lists a large folder: the
// first page's reply of 10,000 and of 100,000 files (fields as the service
// writes them, Chinese names) read by the client library and its files built,
// each on a queue of its own as in the application, then attached to the
// cached tree and the folder list reloaded (refreshUI) on the calling thread,
// headless. "main_ms" is that thread's share: what holds up a tap meanwhile.
// The sizes side by side show whether the time grows with the entries alone:
// "ns_per_entry" stays put when it does. The smallest reply and what is made
// of it fit in the processor's caches, the larger ones do not, so the
// fair comparison is 100,000 against 300,000. Each size is run once untimed
// first: a first run's time goes mostly to the system handing over fresh
// pages, which only the larger sizes would otherwise pay.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "FolderReply.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudReplyFolding.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "CloudClient/int/business/Catalog.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using namespace velora::app;
using velora::cloud::Catalog;

namespace {

constexpr const char* kFolderID = "big";

// The root holds the listed folder, never listed yet.
std::string buildTree() {
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    CloudModelControl::defaultCloudModelControl().setDropBox(FolderReply::rootHolding(kFolderID));
    return std::string("/root/") + kFolderID;
}

void BM_FoldFirstPage(benchmark::State& state) {
    const long count = state.range(0);
    // Handed over whole, as the client library hands its reply to the reader.
    const std::optional<std::string> reply = FolderReply::firstPage(count, kFolderID);
    UIDriver driver;
    const std::string path = buildTree();
    CloudReplyFolding folding(CloudModelControl::defaultCloudModelControl());
    auto list = CloudFileFoldManagerV::create({{0, 0}, {818, 768}}, false);
    list->setFoldPathStr(path);
    driver.show(list);
    const auto reader = DispatchQueue::makeSerial("bench.reply-reader");
    const auto builder = DispatchQueue::makeSerial("bench.page-builder");
    // The reply and the files the page replaced go once the list is shown, as in the application.
    const auto listOnce = [&](std::chrono::nanoseconds& waited, std::chrono::nanoseconds& onMainThread) {
        const auto start = std::chrono::steady_clock::now();
        auto read = Dict::make();
        int status = -1;
        reader->sync([&] { status = Catalog().parseXml(reply, Catalog::CloudRequestGetDisk, read); });
        CloudFoldModelRef files;
        builder->sync([&] { files = CloudReplyFolding::filesOfPage(*read, path); });
        const auto attached = std::chrono::steady_clock::now();
        folding.attachFirstPage(path, *read, *files);
        list->refreshUI();
        const auto shown = std::chrono::steady_clock::now();
        waited += shown - start;
        onMainThread += shown - attached;
        builder->sync([&] {
            read.reset();
            files.reset();
        });
        return status == 0;
    };
    std::chrono::nanoseconds waited{}, onMainThread{};
    if (!listOnce(waited, onMainThread)) {
        state.SkipWithError("the reply was not read");
        return;
    }
    waited = onMainThread = {};
    for (auto _ : state) {
        const auto before = waited;
        listOnce(waited, onMainThread);
        state.SetIterationTime(std::chrono::duration<double>(waited - before).count());
    }
    const auto folder = CloudModelControl::defaultCloudModelControl().getFoldModelByFoldPath(path);
    if (!folder || static_cast<long>(folder->subFileArray().size()) != count) state.SkipWithError("the fold came short");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["reply_MiB"] = static_cast<double>(reply->size()) / (1 << 20);
    state.counters["ns_per_entry"] = static_cast<double>(waited.count()) / static_cast<double>(state.iterations() * count);
    state.counters["main_ms"] = static_cast<double>(onMainThread.count()) / 1e6 / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_FoldFirstPage)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
