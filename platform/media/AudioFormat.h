#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/media/Namespace.h"

namespace velora::platform::media {

// The platform's result code: 0 for success, else a negative number or a
// four-character code.
using OSStatus = std::int32_t;
constexpr OSStatus kNoErr = 0;

// 'abcd' as the platform writes four-character codes (first character in the
// high byte).
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}
// The code as its four characters, for messages.
std::string fourCharCodeText(std::uint32_t code);

// Audio data formats (the format id of a stream description).
constexpr std::uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
constexpr std::uint32_t kAudioFormatMPEGLayer3 = fourCharCode(".mp3");
constexpr std::uint32_t kAudioFormatMPEG4AAC = fourCharCode("aac ");
constexpr std::uint32_t kAudioFormatMPEG4AAC_HE = fourCharCode("aach");
constexpr std::uint32_t kAudioFormatMPEG4AAC_HE_V2 = fourCharCode("aacp");
constexpr std::uint32_t kAudioFormatAMR = fourCharCode("samr");

// Format flags of linear PCM.
constexpr std::uint32_t kLinearPCMFormatFlagIsFloat = 1u << 0;
constexpr std::uint32_t kLinearPCMFormatFlagIsBigEndian = 1u << 1;
constexpr std::uint32_t kLinearPCMFormatFlagIsSignedInteger = 1u << 2;
constexpr std::uint32_t kLinearPCMFormatFlagIsPacked = 1u << 3;

// Format flags of AAC: the MPEG-4 audio object type.
constexpr std::uint32_t kMPEG4Object_AAC_LC = 2;

// Audio file types (the type hint of a stream parser and its file format).
constexpr std::uint32_t kAudioFileMP3Type = fourCharCode("MPG3");
constexpr std::uint32_t kAudioFileWAVEType = fourCharCode("WAVE");
constexpr std::uint32_t kAudioFileAIFFType = fourCharCode("AIFF");
constexpr std::uint32_t kAudioFileAIFCType = fourCharCode("AIFC");
constexpr std::uint32_t kAudioFileM4AType = fourCharCode("m4af");
constexpr std::uint32_t kAudioFileMPEG4Type = fourCharCode("mp4f");
constexpr std::uint32_t kAudioFileCAFType = fourCharCode("caff");
constexpr std::uint32_t kAudioFileAAC_ADTSType = fourCharCode("adts");

// How a stream of audio is laid out: 40 bytes, field for field as the
// platform's stream description. bytesPerPacket and framesPerPacket are 0
// where packets vary.
struct AudioStreamBasicDescription {
    double sampleRate = 0;
    std::uint32_t formatID = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t reserved = 0;

    bool operator==(const AudioStreamBasicDescription&) const = default;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// One packet in a block of packet data: where it starts in the block, its
// size, and its frame count when packets vary in frames (else 0).
struct AudioStreamPacketDescription {
    std::int64_t startOffset = 0;
    std::uint32_t variableFramesInPacket = 0;
    std::uint32_t dataByteSize = 0;
};
static_assert(sizeof(AudioStreamPacketDescription) == 16);

// One entry of a format list: a description and its channel layout tag. A
// list property holds sizeof(AudioFormatListItem) bytes per entry.
struct AudioFormatListItem {
    AudioStreamBasicDescription format;
    std::uint32_t channelLayoutTag = 0;
};

}  // namespace velora::platform::media
