// libFuzzer target: GifSource on arbitrary bytes, composing every frame.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/GifSource.h"

using namespace velora::platform::graphics;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageLimits limits;
    limits.maxPixels = 4'000'000;  // keeps each run within the fuzzer's memory limit
    auto source = GifSource::open({data, size}, limits);
    if (!source) return 0;
    for (std::size_t i = 0; i < source->count() && i < 64; ++i) (void)source->imageAtIndex(i);
    return 0;
}
