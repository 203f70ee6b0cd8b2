// Enumerating the saved photos with each photo's metadata, as the automatic
// backup does, over libraries of generated small JPEGs with EXIF dates: the
// first index (every header read), then later enumerations over the index.
// "peak_growth_KiB" is how far the process's peak memory rose above its size
// before the enumeration; it should not grow with the count beyond the index.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetsLibrary.h"
#include "support/system/ProcessMemory.h"
#include "support/stores/SamplePhotos.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::stores;
using velora::testsupport::ProcessMemory;
using velora::testsupport::TempDirectory;

namespace {

// One generated library per size, kept for the whole run.
struct Library {
    TempDirectory root;
    std::string pictures = root / "Pictures";
    std::string index = root / "PhotoLibrary.index";
};

Library& libraryOf(int count) {
    static std::map<int, std::unique_ptr<Library>> libraries;
    auto& library = libraries[count];
    if (library) return *library;
    library = std::make_unique<Library>();
    std::filesystem::create_directory(library->pictures);
    for (int i = 0; i < count; ++i) {
        // Spread over a year, written in an order unlike the dates.
        int day = (i * 7919) % 365;
        std::string taken = format("2013:%02d:%02d %02d:%02d:%02d", 1 + day / 31 % 12, 1 + day % 28, i % 24,
                                   i / 24 % 60, i % 60);
        Bytes photo = velora::testsupport::jpegTakenAt(taken);
        // Plain writes: the fixture needs no flush to storage per file.
        std::FILE* file = std::fopen((library->pictures + format("/P%06d.JPG", i)).c_str(), "wb");
        if (!file) continue;
        std::fwrite(photo.data(), 1, photo.size(), file);
        std::fclose(file);
    }
    return *library;
}

// Lists the saved photos through the library and reads every photo's metadata.
std::size_t enumerateWithMetadata(const std::shared_ptr<PhotoLibraryFolder>& folder) {
    AssetsLibrary library(folder);
    std::size_t dated = 0;
    bool done = false;
    library.enumerateGroupsWithTypes(
        AssetsGroup::kTypeSavedPhotos,
        [&](const AssetsGroupRef& group, bool&) {
            if (!group) {
                done = true;
                return;
            }
            group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
            group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
                if (!asset) return;
                DictRef metadata = asset->defaultRepresentation().metadata();
                if (metadata->get("{TIFF}")["DateTime"].isString()) ++dated;
            });
        },
        [&](const ErrorRef&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, std::chrono::minutes(5));
    return dated;
}

void FirstIndex(benchmark::State& state) {
    Library& library = libraryOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::filesystem::remove(library.index);
        auto folder = std::make_shared<PhotoLibraryFolder>(library.pictures, library.index);
        benchmark::DoNotOptimize(folder->catalog()->items.size());
    }
    state.counters["index_KiB"] = static_cast<double>(std::filesystem::file_size(library.index)) / 1024;
}

void EnumerateWithMetadata(benchmark::State& state) {
    Library& library = libraryOf(static_cast<int>(state.range(0)));
    std::make_shared<PhotoLibraryFolder>(library.pictures, library.index)->catalog();  // the first index
    long growth = 0;
    for (auto _ : state) {
        // A fresh start each time: the index is read, the folder listed, every photo's header read.
        auto folder = std::make_shared<PhotoLibraryFolder>(library.pictures, library.index);
        malloc_trim(0);  // so that memory freed earlier does not hide the growth
        long before = ProcessMemory::statusKiB("VmRSS:");
        ProcessMemory::resetPeak();
        std::size_t dated = enumerateWithMetadata(folder);
        growth = std::max(growth, ProcessMemory::statusKiB("VmHWM:") - before);
        if (dated != static_cast<std::size_t>(state.range(0))) state.SkipWithError("a photo lost its date");
    }
    state.counters["peak_growth_KiB"] = static_cast<double>(growth);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(FirstIndex)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EnumerateWithMetadata)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
