// ImageHeader::read on the head of any file in the photo folder. Whatever it
// answers must lie within the bytes: an EXIF block is a copy of a piece of
// them, never longer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "platform/stores/ImageHeader.h"

using namespace velora::platform::stores;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ImageHeader header = ImageHeader::read({data, size});
    if (!header.exif.empty() &&
        std::search(data, data + size, std::boyer_moore_searcher(header.exif.begin(), header.exif.end())) ==
            data + size) {
        std::abort();
    }
    return 0;
}
