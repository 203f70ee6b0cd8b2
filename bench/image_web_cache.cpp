// Asks CiWebImageManager for 1,000 distinct thumbnails of the loopback
// service (velora-cloudsim as its own process, fitting 480 x 360 JPEGs into
// 160 x 160) in two passes: with an empty cache (download, decode, store in
// memory and on disk), then after clearMemory (disk read and decode on the
// cache's queue, delivered on the main run loop). Beside it a plain loop
// decodes the same 1,000 cached files with libjpeg into Cairo image
// surfaces. Reports thumbnails per second of each pass and of the plain
// loop, in real time and in this process's CPU time (which counts on a busy
// machine; the disk pass decodes on the cache's own thread), the disk pass as
// a share of the plain loop by CPU time (goal: at least 0.8), and
// the resident memory after both passes above the starting figure for a
// memory bound of 8 MiB (goal: at most the bound plus 8 MiB) and, for
// comparison, a bound high enough to keep every thumbnail.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::graphics;
using namespace velora::testsupport;

namespace {

constexpr int kPictures = 1000;
constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr auto kPatience = std::chrono::minutes(1);
constexpr int kRounds = 5;
constexpr const char* kThumbnailPath = "/salvoriaApp/thumbnail/";

// A gradient that differs from one picture to the next.
Bytes picture(int index) {
    auto bitmap = Bitmap::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < kWidth; ++x) {
            const auto r = static_cast<std::uint32_t>((x + index) & 255);
            const auto g = static_cast<std::uint32_t>((y * 3 + index * 7) & 255);
            const auto b = static_cast<std::uint32_t>(((x ^ y) + index * 13) & 255);
            row[x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    bitmap->markDirty();
    return *JpegCodec::encode(Image(std::move(bitmap)), 0.8);
}

// The pictures, served by one loopback service for the whole run.
struct Service {
    TempDirectory folder;
    std::unique_ptr<CloudSimProcess> process;
    std::vector<std::string> addresses;

    Service() {
        std::vector<std::string> seeds, arguments;
        for (int i = 0; i < kPictures; ++i) {
            const Bytes jpeg = picture(i);
            seeds.push_back(folder / ("picture" + std::to_string(i) + ".jpg"));
            std::ofstream(seeds.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
            arguments.insert(arguments.end(), {"--seed", seeds.back()});
        }
        process = std::make_unique<CloudSimProcess>(arguments);
        for (const auto& seed : seeds) {
            const std::string id = process->startLineAfter("seeded " + seed + " as content ");
            if (id.empty()) throw std::runtime_error("the service did not take " + seed);
            addresses.push_back(process->baseUrl() + kThumbnailPath + id + "?size=small");
        }
    }
};

Service& service() {
    static Service shared;
    return shared;
}

// Waits for one address.
class Arrival : public CiWebImageManagerDelegate {
public:
    bool arrived = false;
    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) override {
        if (image) arrived = true;
    }
};

// Real and process CPU seconds of some work.
struct Seconds {
    double real = 0;
    double cpu = 0;
};

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <typename Work>
Seconds timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processCpuSeconds() - cpuStart};
}

// Asks for every thumbnail and waits for all. A download that failed (the
// downloader gives up after 15 s, which a loaded machine can reach) is asked
// for again, as a screen would on its next display.
Seconds pass(CiWebImageManager& manager) {
    std::vector<std::shared_ptr<Arrival>> arrivals;
    for (int i = 0; i < kPictures; ++i) arrivals.push_back(std::make_shared<Arrival>());
    auto allArrived = [&] {
        return std::all_of(arrivals.begin(), arrivals.end(), [](const auto& one) { return one->arrived; });
    };
    return timed([&] {
        for (int round = 0; round < kRounds && !allArrived(); ++round) {
            for (int i = 0; i < kPictures; ++i) {
                if (!arrivals[i]->arrived) manager.downloadWithURL(Url::parse(service().addresses[i]), arrivals[i]);
            }
            RunLoop::main().runUntil(allArrived, kPatience);
        }
        if (!allArrived()) throw std::runtime_error("not every thumbnail arrived");
    });
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libjpeg alone: the whole decode into a Cairo image surface.
cairo_surface_t* plainDecode(const Bytes& jpeg) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(info.output_width),
                                                          static_cast<int>(info.output_height));
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The plain loop over every file of the cache folder.
Seconds peerPass(const std::filesystem::path& folder) {
    int decoded = 0;
    const Seconds taken = timed([&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            cairo_surface_t* surface = plainDecode(readFile(entry.path()));
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            cairo_surface_destroy(surface);
            ++decoded;
        }
    });
    if (decoded != kPictures) throw std::runtime_error("the cache does not hold every thumbnail");
    return taken;
}

void BM_WebImageCacheThumbnails(benchmark::State& state) {
    const auto memoryLimit = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    service();
    Seconds network, disk, peer;
    long extraKiB = 0;
    for (auto _ : state) {
        TempDirectory cacheFolder;
        const long startKiB = ProcessMemory::statusKiB("VmRSS:");
        {
            CiImageCache cache((cacheFolder.path() / CiImageCache::kFolderName).string());
            cache.setMemoryLimit(memoryLimit);
            const auto manager = CiWebImageManager::create(cache);
            network = pass(*manager);
            cache.waitForWrites();
            cache.clearMemory();
            disk = pass(*manager);
            extraKiB = ProcessMemory::statusKiB("VmRSS:") - startKiB;
        }
        peer = peerPass(cacheFolder.path() / CiImageCache::kFolderName);
    }
    state.counters["network_per_s"] = kPictures / network.real;
    state.counters["network_per_cpu_s"] = kPictures / network.cpu;
    state.counters["disk_per_s"] = kPictures / disk.real;
    state.counters["disk_per_cpu_s"] = kPictures / disk.cpu;
    state.counters["plain_per_s"] = kPictures / peer.real;
    state.counters["plain_per_cpu_s"] = kPictures / peer.cpu;
    state.counters["disk_vs_plain"] = peer.cpu / disk.cpu;
    state.counters["rss_extra_MiB"] = static_cast<double>(extraKiB) / 1024.0;
}

}  // namespace

// Memory bounds in MiB: the goal's 8, and one that keeps every thumbnail.
BENCHMARK(BM_WebImageCacheThumbnails)->Arg(8)->Arg(256)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
