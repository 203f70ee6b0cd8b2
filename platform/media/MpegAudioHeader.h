#pragma once

#include <cstdint>
#include <optional>

#include "platform/media/Namespace.h"

namespace velora::platform::media {

// The four-byte header of an MPEG audio layer III frame (MPEG-1, 2 and 2.5).
// Free-format and reserved values do not parse.
struct MpegAudioHeader {
    int version = 1;  // 1, 2, or 25 for MPEG-2.5
    std::uint32_t bitRate = 0;  // bits per second
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint32_t frameLength = 0;  // bytes, header included
    std::uint32_t samplesPerFrame = 0;
    std::uint32_t sideInfoSize = 0;

    static constexpr std::uint32_t kSize = 4;

    // From the four bytes at `bytes`.
    static std::optional<MpegAudioHeader> parse(const std::uint8_t* bytes);
    // Frames of one stream keep their version and sample rate.
    bool sameStreamAs(const MpegAudioHeader& other) const {
        return version == other.version && sampleRate == other.sampleRate;
    }
    // The longest frame this version and sample rate allow.
    std::uint32_t maximumFrameLength() const;
};

}  // namespace velora::platform::media
