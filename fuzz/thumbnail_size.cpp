// The loopback service's thumbnail "size" parameter on any text: a box it
// names always lies within the sides the service hands out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testserver/ThumbnailSize.h"

using namespace velora::testserver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto box = ThumbnailSize::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (box && (box->width < ThumbnailSize::kMinimumSide || box->width > ThumbnailSize::kMaximumSide ||
                box->height < ThumbnailSize::kMinimumSide || box->height > ThumbnailSize::kMaximumSide)) {
        std::abort();
    }
    return 0;
}
