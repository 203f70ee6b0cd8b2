/*
 * Translates between the packed AAC decoder configuration and its separate fields. Parsing pulls
 * the fields in stream order through one BitReader and judges the result only at the end, while
 * make() packs three fields into two bytes. Both directions of the rate lookup share one table,
 * whose positions are the sampling-frequency indices.
 */
#include "platform/media/AudioSpecificConfig.h"

#include "platform/media/BitReader.h"

namespace velora::platform::media {

namespace {

constexpr std::uint32_t kSampleRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::uint32_t kEscapeObjectType = 31;
constexpr std::uint32_t kExplicitRateIndex = 15;
constexpr std::uint32_t kSbrObjectType = 5;
constexpr std::uint32_t kParametricStereoObjectType = 29;

// Five bits hold types up to 30; 31 means that six more bits follow, counted from 32, so 31 and
// then 2 gives 34.
std::uint32_t readObjectType(BitReader& bits) {
    const std::uint32_t type = bits.bits(5);
    return type == kEscapeObjectType ? 32 + bits.bits(6) : type;
}

std::uint32_t readSampleRate(BitReader& bits) {
    const std::uint32_t index = bits.bits(4);
    return index == kExplicitRateIndex ? bits.bits(24) : AudioSpecificConfig::sampleRateForIndex(index);
}

}  // namespace

std::uint32_t AudioSpecificConfig::sampleRateForIndex(std::uint32_t index) {
    return index < std::size(kSampleRates) ? kSampleRates[index] : 0;
}

std::uint32_t AudioSpecificConfig::indexForSampleRate(std::uint32_t rate) {
    for (std::uint32_t i = 0; i < std::size(kSampleRates); ++i) {
        if (kSampleRates[i] == rate) return i;
    }
    return kExplicitRateIndex;
}

std::optional<AudioSpecificConfig> AudioSpecificConfig::parse(std::span<const std::uint8_t> bytes) {
    BitReader bits(bytes);
    AudioSpecificConfig config;
    config.objectType = readObjectType(bits);
    config.sampleRate = readSampleRate(bits);
    config.channelConfiguration = bits.bits(4);
    // With these two types the first rate stays in sampleRate. The second is read only to reach
    // the underlying object type, which replaces the wrapper type.
    if (config.objectType == kSbrObjectType || config.objectType == kParametricStereoObjectType) {
        config.explicitSbr = true;
        readSampleRate(bits);  // the rate after replication
        config.objectType = readObjectType(bits);
    }
    // One check is enough because failed reads yield zeros; a reserved rate index also ends up
    // here as rate 0.
    if (!bits.ok() || config.objectType == 0 || config.sampleRate == 0) return std::nullopt;
    return config;
}

std::vector<std::uint8_t> AudioSpecificConfig::make(std::uint32_t objectType, std::uint32_t sampleRateIndex,
                                                    std::uint32_t channelConfiguration) {
    // Type 2, index 4 and 2 channels give 0x1000 | 0x200 | 0x10 = 0x1210, stored as 0x12, 0x10.
    // The masks keep an oversized value out of its neighbour's bits.
    const std::uint32_t word = (objectType & 31) << 11 | (sampleRateIndex & 15) << 7 | (channelConfiguration & 15) << 3;
    return {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

}  // namespace velora::platform::media
