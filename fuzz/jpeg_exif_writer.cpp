// JpegExifWriter::withExif on any photo bytes and EXIF block: the first byte
// sets how many of the following bytes form the block, the rest is the
// photo. A photo it writes must carry that block where a reader finds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/stores/ImageHeader.h"
#include "platform/stores/JpegExifWriter.h"

using namespace velora::platform;
using namespace velora::platform::stores;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t blockSize = std::min<std::size_t>(data[0], size - 1);
    const Bytes block(data + 1, data + 1 + blockSize);
    const Bytes jpeg(data + 1 + blockSize, data + size);
    const auto written = JpegExifWriter::withExif(jpeg, block);
    if (!written) return 0;
    const bool isExif = block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0;
    if (isExif && ImageHeader::read(*written).exif != block) std::abort();
    return 0;
}
