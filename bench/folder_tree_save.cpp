// What a user waits for when the application saves the cached folder tree
// (on going to the background, and at exit on SIGTERM) with a folder of
// 100,000 files listed, and when the next launch reads it back: the stored
// tree in its compact form beside the keyed archive it was stored as before,
// from the same tree. Reports the file's size beside the listing reply the
// folder came in, and the memory the save takes above what the tree holds
// (the high-water mark's growth).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "FolderReply.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudReplyFolding.h"
#include "Classes/session/core/AppContextManagement.h"
#include "CloudClient/int/business/Catalog.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Paths.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::app;
using velora::cloud::Catalog;
using velora::testsupport::ProcessMemory;
using velora::testsupport::TempDirectory;

namespace {

constexpr const char* kFolderID = "big";
enum Form { kCompact, kKeyedArchive };

// The signed-in user's tree: the root and the folder, its first page of
// `count` files folded in as the file manager folds it. The reply's size.
std::size_t listFolder(CloudModelControl& store, long count) {
    store.setDropBox(FolderReply::rootHolding(kFolderID));
    const std::string path = std::string("/root/") + kFolderID;
    const std::string reply = FolderReply::firstPage(count, kFolderID);
    auto read = Dict::make();
    Catalog().parseXml(reply, Catalog::CloudRequestGetDisk, read);
    CloudReplyFolding(store).attachFirstPage(path, *read, *CloudReplyFolding::filesOfPage(*read, path));
    return reply.size();
}

// A user signed in, whose stored tree goes in a folder of its own.
class SignedInUser {
public:
    SignedInUser() {
        Paths::setDataDirectory(data_.path().string());
        AppContextManagement::shareAppContextManagement().setUserID("13800138000");
        std::filesystem::create_directories(
            std::filesystem::path(*CloudModelControl::archivePath()).parent_path());
    }
    ~SignedInUser() { AppContextManagement::shareAppContextManagement().setUserID(std::nullopt); }

private:
    TempDirectory data_;
};

void save(CloudModelControl& store, Form form) {
    if (form == kCompact) {
        store.saveFiles();
    } else {
        KeyedArchiver::archiveRootObject(Value(store.getDropBox()), *CloudModelControl::archivePath(),
                                         CloudModelControl::kArchiveRootKey);
    }
}

void BM_SaveFolderTree(benchmark::State& state) {
    const auto form = static_cast<Form>(state.range(0));
    const long count = state.range(1);
    SignedInUser user;
    CloudModelControl store;
    const double replyBytes = static_cast<double>(listFolder(store, count));
    long peakAboveTreeKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProcessMemory::resetPeak();
        const long baseline = ProcessMemory::statusKiB("VmRSS:");
        state.ResumeTiming();
        save(store, form);
        state.PauseTiming();
        peakAboveTreeKiB = std::max(peakAboveTreeKiB, ProcessMemory::statusKiB("VmHWM:") - baseline);
        state.ResumeTiming();
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(*CloudModelControl::archivePath()));
    CloudModelControl reader;
    if (!reader.readLocalDropBox() ||
        static_cast<long>(reader.getFoldModelByFoldPath(std::string("/root/") + kFolderID)->subFileArray().size()) !=
            count) {
        state.SkipWithError("the saved tree did not read back whole");
    }
    state.counters["reply_MiB"] = replyBytes / (1 << 20);
    state.counters["file_MiB"] = fileBytes / (1 << 20);
    state.counters["file_per_reply"] = fileBytes / replyBytes;
    state.counters["save_peak_extra_MiB"] = static_cast<double>(peakAboveTreeKiB) / 1024.0;
}

void BM_ReadFolderTree(benchmark::State& state) {
    const auto form = static_cast<Form>(state.range(0));
    const long count = state.range(1);
    SignedInUser user;
    {
        CloudModelControl store;
        listFolder(store, count);
        save(store, form);
    }
    for (auto _ : state) {
        CloudModelControl reader;
        if (!reader.readLocalDropBox()) state.SkipWithError("the saved tree was not read");
        state.PauseTiming();
        reader.setDropBox(nullptr);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_SaveFolderTree)
    ->ArgNames({"keyed_archive", "files"})
    ->Args({kCompact, 100000})
    ->Args({kKeyedArchive, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadFolderTree)
    ->ArgNames({"keyed_archive", "files"})
    ->Args({kCompact, 100000})
    ->Args({kKeyedArchive, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
