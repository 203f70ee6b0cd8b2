// A video's frame pictured from any bytes held in memory, turned as its
// track says and as stored, at the start and past the end.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AssetImageGenerator.h"

using namespace velora::platform;
using namespace velora::platform::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AssetImageGenerator generator(std::make_shared<const std::vector<std::uint8_t>>(data, data + size));
    for (const bool turned : {true, false}) {
        generator.setAppliesPreferredTrackTransform(turned);
        CMTime actual;
        ErrorRef error;
        (void)generator.copyCGImageAtTime(CMTimeMake(turned ? 0 : 100, 10), &actual, &error);
    }
    return 0;
}
