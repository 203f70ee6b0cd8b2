// PhotoIndexFile::parse on any file in the index's place. What it accepts
// must write back to a text that reads as the same index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/stores/PhotoIndexFile.h"

using namespace velora::platform::stores;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto contents = PhotoIndexFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!contents) return 0;
    const auto again = PhotoIndexFile::parse(PhotoIndexFile::serialize(*contents));
    if (!again || again->folder != contents->folder || again->entries != contents->entries) std::abort();
    return 0;
}
