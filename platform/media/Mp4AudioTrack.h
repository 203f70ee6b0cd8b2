#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

// The first AAC sound track of an MPEG-4 file, read from its "moov" box: the
// decoder configuration and where every sample (packet) lies in the file.
struct Mp4AudioTrack {
    struct Sample {
        std::int64_t offset = 0;
        std::uint32_t size = 0;
    };

    std::vector<std::uint8_t> audioSpecificConfig;
    std::uint32_t channels = 0;
    std::uint32_t timescale = 0;
    std::uint32_t sampleDuration = 0;  // in timescale units, from the first time-to-sample entry
    std::uint32_t averageBitRate = 0;
    std::vector<Sample> samples;       // in file order

    // Reads the body of a "moov" box. UnsupportedDataFormat when its sound
    // track is not AAC, InvalidFile when the box is damaged or has no sound.
    static OSStatus parse(std::span<const std::uint8_t> moov, Mp4AudioTrack& track);
};

}  // namespace velora::platform::media
