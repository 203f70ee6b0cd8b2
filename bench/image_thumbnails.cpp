// Makes thumbnails of camera photos as the photo backup does: 1,000 decodes of
// 3264 x 2448 JPEGs (20 distinct generated photos, read from disk each time)
// scaled to about 160 points wide with ImageScaling::decodeThumbnail, beside
// a plain libjpeg-turbo loop that only decodes the same files reduced by 1/8
// while decoding (the least work any thumbnail needs). Reports time per photo
// ("photos" per second; CPU time counts on a busy machine) and the peak
// memory, whole and above what the process held before, for 100 and for
// 1,000 photos: the peak must not grow with the count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/JpegCodec.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::graphics;
using namespace velora::testsupport;

namespace {

constexpr int kWidth = 3264;
constexpr int kHeight = 2448;
constexpr int kDistinctPhotos = 20;

// Smooth light with grain and a few edges, so that the files carry about as
// much detail as a photo does (some 1.5 MB each at quality 0.788).
Image cameraLikePhoto(unsigned seed) {
    auto bitmap = Bitmap::create(kWidth, kHeight);
    std::minstd_rand noise(seed);
    for (int y = 0; y < kHeight; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < kWidth; ++x) {
            const int grain = static_cast<int>(noise() % 24) - 12;
            const bool edge = ((x + static_cast<int>(seed) * 97) / 300 + y / 250) % 5 == 0;
            const int r = std::clamp(60 + x * 150 / kWidth + grain + (edge ? 60 : 0), 0, 255);
            const int g = std::clamp(80 + y * 120 / kHeight + grain, 0, 255);
            const int b = std::clamp(140 + ((x ^ y) & 31) + grain - (edge ? 50 : 0), 0, 255);
            row[x] = 0xff000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
                     static_cast<std::uint32_t>(b);
        }
    }
    bitmap->markDirty();
    return Image(std::move(bitmap), 1.0, ImageOrientation::Up, false);
}

struct Photos {
    TempDirectory folder;
    std::vector<std::string> paths;

    Photos() {
        for (int i = 0; i < kDistinctPhotos; ++i) {
            const Bytes jpeg = *JpegCodec::encode(cameraLikePhoto(static_cast<unsigned>(i + 1)), 0.788);
            paths.push_back(folder / ("IMG_" + std::to_string(i) + ".JPG"));
            std::ofstream(paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        }
    }
};

Photos& photos() {
    static Photos shared;
    return shared;
}

Bytes readPhoto(int index) {
    std::ifstream in(photos().paths[static_cast<std::size_t>(index % kDistinctPhotos)], std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libjpeg-turbo alone: the reduced decode into one reused buffer.
std::size_t plainScaledDecode(const Bytes& jpeg, std::vector<unsigned char>& pixels) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const std::size_t width = info.output_width;
    jpeg_destroy_decompress(&info);
    return width;
}

template <typename Work>
void measure(benchmark::State& state, Work work) {
    const int count = static_cast<int>(state.range(0));
    photos();
    long peakAboveBaseKiB = 0;
    long peakKiB = 0;
    for (auto _ : state) {
        ProcessMemory::resetPeak();
        const long baseline = ProcessMemory::statusKiB("VmRSS:");
        for (int i = 0; i < count; ++i) work(i);
        peakKiB = ProcessMemory::statusKiB("VmHWM:");
        peakAboveBaseKiB = std::max(peakAboveBaseKiB, peakKiB - baseline);
    }
    state.counters["photos"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["peak_extra_MiB"] = static_cast<double>(peakAboveBaseKiB) / 1024.0;
}

void BM_DecodeThumbnail(benchmark::State& state) {
    measure(state, [](int i) {
        const ImageResult thumbnail = ImageScaling::decodeThumbnail(readPhoto(i));
        if (!thumbnail || thumbnail.image->pixelWidth() != 164) throw std::runtime_error("no thumbnail");
        benchmark::DoNotOptimize(thumbnail);
    });
}

void BM_PlainLibjpegReducedDecode(benchmark::State& state) {
    std::vector<unsigned char> pixels;
    measure(state, [&pixels](int i) { benchmark::DoNotOptimize(plainScaledDecode(readPhoto(i), pixels)); });
}

}  // namespace

BENCHMARK(BM_DecodeThumbnail)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlainLibjpegReducedDecode)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
