// libFuzzer target: ExifOrientation::read on an arbitrary APP1 payload.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/ExifOrientation.h"

using namespace velora::platform::graphics;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)ExifOrientation::read({data, size});
    return 0;
}
