/*
 * Works out from four header bytes how long a Layer III frame is and how its audio is laid out.
 * Both the actual and the longest frame length come from the same rate tables and slot factor.
 */
#include "platform/media/MpegAudioHeader.h"

namespace velora::platform::media {

namespace {

// Layer III bit rates in kbit/s by bit-rate index (0 free, 15 bad).
constexpr std::uint32_t kMpeg1Rates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::uint32_t kMpeg2Rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::uint32_t kMpeg1SampleRates[3] = {44100, 48000, 32000};

// Samples per frame divided by 8 bits: 1152 / 8 = 144, and 576 / 8 = 72.
std::uint32_t slotsPerBitRate(int version) { return version == 1 ? 144 : 72; }

}  // namespace

std::optional<MpegAudioHeader> MpegAudioHeader::parse(const std::uint8_t* bytes) {
    // A header starts with eleven set bits.
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int rateIndex = bytes[2] >> 4;
    const int sampleRateIndex = (bytes[2] >> 2) & 3;
    // Version bits 1 and sample-rate index 3 are reserved; layer bits 1 mean Layer III.
    if (versionBits == 1 || layerBits != 1 || sampleRateIndex == 3) return std::nullopt;

    MpegAudioHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const std::uint32_t kbits = (header.version == 1 ? kMpeg1Rates : kMpeg2Rates)[rateIndex];
    if (kbits == 0) return std::nullopt;
    const std::uint32_t divisor = header.version == 1 ? 1 : header.version == 2 ? 2 : 4;
    header.bitRate = kbits * 1000;
    header.sampleRate = kMpeg1SampleRates[sampleRateIndex] / divisor;
    const bool mono = (bytes[3] >> 6) == 3;
    header.channels = mono ? 1 : 2;
    const std::uint32_t padding = (bytes[2] >> 1) & 1;
    // The division rounds down: 144 * 128000 / 44100 gives 417, or 418 with padding.
    header.frameLength = slotsPerBitRate(header.version) * header.bitRate / header.sampleRate + padding;
    header.samplesPerFrame = header.version == 1 ? 1152 : 576;
    if (header.version == 1) {
        header.sideInfoSize = mono ? 17 : 32;
    } else {
        header.sideInfoSize = mono ? 9 : 17;
    }
    return header;
}

// Needs a parsed header, as sampleRate is the divisor. The extra byte is the padding: 320 kbit/s
// at 44100 Hz gives 1044 + 1.
std::uint32_t MpegAudioHeader::maximumFrameLength() const {
    const std::uint32_t topRate = (version == 1 ? kMpeg1Rates[14] : kMpeg2Rates[14]) * 1000;
    return slotsPerBitRate(version) * topRate / sampleRate + 1;
}

}  // namespace velora::platform::media
