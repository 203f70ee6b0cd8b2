#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/Namespace.h"

namespace velora::platform::media {

// The MPEG-4 audio decoder configuration (object type, sample rate, channel
// configuration) that AAC decoders take as their magic cookie.
struct AudioSpecificConfig {
    std::uint32_t objectType = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t channelConfiguration = 0;
    // Spectral band replication signalled in the configuration itself.
    bool explicitSbr = false;

    static std::optional<AudioSpecificConfig> parse(std::span<const std::uint8_t> bytes);
    // The two-byte configuration of an ADTS frame's fields.
    static std::vector<std::uint8_t> make(std::uint32_t objectType, std::uint32_t sampleRateIndex,
                                          std::uint32_t channelConfiguration);
    // The rate of a sampling-frequency index; 0 for a reserved index.
    static std::uint32_t sampleRateForIndex(std::uint32_t index);
    // The index of a rate; 15 (explicit rate) when the table lacks it.
    static std::uint32_t indexForSampleRate(std::uint32_t rate);
};

}  // namespace velora::platform::media
