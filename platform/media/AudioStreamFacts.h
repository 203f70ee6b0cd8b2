#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

// What a stream parser has learnt about its stream; a property that is not
// known stays empty. File offsets count from the first byte of the file.
struct AudioStreamFacts {
    std::uint32_t fileFormat = 0;
    AudioStreamBasicDescription dataFormat;
    std::vector<AudioFormatListItem> formatList;
    std::vector<std::uint8_t> magicCookie;
    std::optional<std::int64_t> dataOffset;
    std::optional<std::uint64_t> audioDataByteCount;
    std::optional<std::uint64_t> audioDataPacketCount;
    std::optional<std::uint32_t> bitRate;
    std::optional<std::uint32_t> packetSizeUpperBound;
    std::optional<std::uint32_t> maximumPacketSize;
};

}  // namespace velora::platform::media
