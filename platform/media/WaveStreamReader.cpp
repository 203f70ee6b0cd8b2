/*
 * Supplies the WAVE-specific parts of a chunked file reader: the check of the file's opening
 * bytes, the decoding of chunk headers, the choice of which chunks matter, and the translation of
 * the "fmt " chunk into a stream description. The methods keep no state of their own; results go
 * into the caller's AudioStreamFacts or are returned. Multi-byte numbers are little-endian, while
 * chunk names are compared as four-character codes.
 */
#include "platform/media/WaveStreamReader.h"

#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

namespace {

constexpr std::uint16_t kIntegerFormat = 1;
constexpr std::uint16_t kFloatFormat = 3;
constexpr std::uint16_t kExtensibleFormat = 0xFFFE;
// A data chunk size that a writer which could not seek back leaves open.
constexpr std::uint32_t kOpenSize = 0xFFFFFFFF;

}  // namespace

OSStatus WaveStreamReader::readPreamble(std::span<const std::uint8_t> preamble, AudioStreamFacts& facts) {
    ByteCursor cursor(preamble);
    const std::uint32_t riff = cursor.code();
    // The RIFF size is read only to move on to the "WAVE" code and is not checked.
    cursor.le32();
    if (riff != fourCharCode("RIFF") || cursor.code() != fourCharCode("WAVE")) return kAudioFileStreamError_InvalidFile;
    facts.fileFormat = kAudioFileWAVEType;
    return kNoErr;
}

ChunkedFileReader::ChunkHeader WaveStreamReader::readChunkHeader(std::span<const std::uint8_t> header) const {
    ByteCursor cursor(header);
    ChunkHeader chunk;
    chunk.type = cursor.code();
    const std::uint32_t size = cursor.le32();
    // For an open data chunk the size keeps its default instead of being set to 4294967295. In
    // other chunks that value is taken literally.
    if (!(chunk.type == fourCharCode("data") && size == kOpenSize)) chunk.size = size;
    return chunk;
}

ChunkedFileReader::ChunkUse WaveStreamReader::use(std::uint32_t type) const {
    // The code's fourth character is a space.
    if (type == fourCharCode("fmt ")) return ChunkUse::Read;
    if (type == fourCharCode("data")) return ChunkUse::Audio;
    return ChunkUse::Skip;
}

// The type needs no check, because use() asks for the reading of "fmt " chunks alone.
OSStatus WaveStreamReader::readChunk(std::uint32_t, std::span<const std::uint8_t> body, AudioStreamFacts& facts) {
    ByteCursor cursor(body);
    std::uint16_t tag = cursor.le16();
    const std::uint16_t channels = cursor.le16();
    const std::uint32_t sampleRate = cursor.le32();
    cursor.le32();  // bytes per second
    const std::uint16_t blockAlign = cursor.le16();
    const std::uint16_t bits = cursor.le16();
    if (!cursor.ok()) return kAudioFileStreamError_InvalidFile;
    if (tag == kExtensibleFormat) {
        // The plain fields take 16 bytes and these 8 more, so the real tag is read at byte 24.
        cursor.skip(2 + 2 + 4);  // extension size, valid bits, channel mask
        tag = cursor.le16();     // the first two bytes of the sub-format's GUID
        if (!cursor.ok()) return kAudioFileStreamError_InvalidFile;
    }
    const bool isFloat = tag == kFloatFormat && (bits == 32 || bits == 64);
    const bool isInteger = tag == kIntegerFormat && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isInteger) return kAudioFileStreamError_UnsupportedDataFormat;
    // Samples must fill their block without padding: 2 channels of 24 bits need a blockAlign of 6,
    // and 8 is refused. This lets the packed flag below hold for every accepted format.
    if (channels == 0 || channels > kMaximumStreamChannels || sampleRate == 0 || blockAlign != channels * bits / 8) {
        return kAudioFileStreamError_InvalidFile;
    }
    AudioStreamBasicDescription& format = facts.dataFormat;
    format.sampleRate = sampleRate;
    format.formatID = kAudioFormatLinearPCM;
    format.formatFlags = kLinearPCMFormatFlagIsPacked |
                         (isFloat ? kLinearPCMFormatFlagIsFloat : bits > 8 ? kLinearPCMFormatFlagIsSignedInteger : 0);
    format.bytesPerPacket = blockAlign;
    format.framesPerPacket = 1;
    format.bytesPerFrame = blockAlign;
    format.channelsPerFrame = channels;
    format.bitsPerChannel = bits;
    return kNoErr;
}

}  // namespace velora::platform::media
