#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

// Whether an AAC stream carries spectral band replication (HE-AAC) or also
// parametric stereo (HE-AAC v2). Streams may signal both only inside their
// packets, so the probe decodes the first packet with FFmpeg's decoder.
class AacProfileProbe {
public:
    struct Result {
        bool sbr = false;
        bool parametricStereo = false;
    };

    // `cookie` is the stream's AudioSpecificConfig, `packet` one raw packet.
    // A packet that does not decode counts as plain AAC.
    static Result probe(std::span<const std::uint8_t> cookie, std::span<const std::uint8_t> packet);
    // The format list of a stream whose plain description is `base`: HE-AAC
    // v2 and HE-AAC entries first (at twice the rate, 2048 frames a packet),
    // then `base`.
    static std::vector<AudioFormatListItem> formatList(const AudioStreamBasicDescription& base, const Result& profile);
};

}  // namespace velora::platform::media
