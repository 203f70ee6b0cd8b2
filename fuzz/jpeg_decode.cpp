// libFuzzer target: JpegCodec on arbitrary bytes, at full size and reduced
// while decoding, with the EXIF orientation that comes with it.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/JpegCodec.h"

using namespace velora::platform::graphics;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodeOptions options;
    options.limits.maxPixels = 4'000'000;  // keeps each run within the fuzzer's memory limit
    (void)JpegCodec::pixelSize({data, size});
    (void)JpegCodec::decode({data, size}, options);
    options.minimumWidth = 16;
    (void)JpegCodec::decode({data, size}, options);
    return 0;
}
