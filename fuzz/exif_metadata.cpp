// ExifMetadata on any EXIF block (a photo's APP1 payload): its sections and
// the date it was taken, which must read back as a time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/stores/ExifMetadata.h"

using namespace velora::platform;
using namespace velora::platform::stores;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes block(data, data + size);
    (void)Value(ExifMetadata::sections(block)).description();
    if (auto taken = ExifMetadata::dateTaken(block); taken && !ExifMetadata::secondsOf(*taken)) std::abort();
    return 0;
}
