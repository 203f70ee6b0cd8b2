// libFuzzer target: BmpDecoder::decode on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/BmpDecoder.h"

using namespace velora::platform::graphics;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageLimits limits;
    limits.maxPixels = 4'000'000;  // keeps each run within the fuzzer's memory limit
    (void)BmpDecoder::decode({data, size}, limits);
    return 0;
}
