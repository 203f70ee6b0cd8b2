/*
 * Supplies the CAF-specific layout to ChunkedFileReader, which drives the reading and calls these
 * overrides. The preamble identifies the file, each chunk header yields a type and a size, and
 * use() picks out the two chunk types that matter. The description chunk is turned into the
 * stream's data format, which the base class checks again when the audio chunk begins.
 */
#include "platform/media/CafStreamReader.h"

#include <bit>

#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

namespace {

// Linear PCM flags as CAF stores them: bit 1 means little-endian.
constexpr std::uint32_t kCafIsFloat = 1;
constexpr std::uint32_t kCafIsLittleEndian = 2;

}  // namespace

OSStatus CafStreamReader::readPreamble(std::span<const std::uint8_t> preamble, AudioStreamFacts& facts) {
    ByteCursor cursor(preamble);
    // Only version 1 is accepted. The last two bytes of the eight-byte preamble are not looked at.
    if (cursor.code() != kAudioFileCAFType || cursor.be16() != 1) return kAudioFileStreamError_InvalidFile;
    facts.fileFormat = kAudioFileCAFType;
    return kNoErr;
}

ChunkedFileReader::ChunkHeader CafStreamReader::readChunkHeader(std::span<const std::uint8_t> header) const {
    ByteCursor cursor(header);
    ChunkHeader chunk;
    chunk.type = cursor.code();
    const auto size = static_cast<std::int64_t>(cursor.be64());
    // A negative size leaves chunk.size empty, meaning that the chunk runs to the end of the file.
    // The base class accepts that only for the audio chunk.
    if (size >= 0) chunk.size = static_cast<std::uint64_t>(size);
    return chunk;
}

ChunkedFileReader::ChunkUse CafStreamReader::use(std::uint32_t type) const {
    if (type == fourCharCode("desc")) return ChunkUse::Read;
    if (type == fourCharCode("data")) return ChunkUse::Audio;
    return ChunkUse::Skip;
}

// The type is ignored because use() returns Read for the description chunk alone.
OSStatus CafStreamReader::readChunk(std::uint32_t, std::span<const std::uint8_t> body, AudioStreamFacts& facts) {
    ByteCursor cursor(body);
    const double sampleRate = std::bit_cast<double>(cursor.be64());
    const std::uint32_t formatID = cursor.code();
    const std::uint32_t cafFlags = cursor.be32();
    const std::uint32_t bytesPerPacket = cursor.be32();
    const std::uint32_t framesPerPacket = cursor.be32();
    const std::uint32_t channels = cursor.be32();
    const std::uint32_t bits = cursor.be32();
    // The fields take 32 bytes; a shorter body fails here, and a longer one has its tail ignored.
    if (!cursor.ok() || channels == 0 || channels > kMaximumStreamChannels) return kAudioFileStreamError_InvalidFile;
    if (formatID != kAudioFormatLinearPCM) return kAudioFileStreamError_UnsupportedDataFormat;
    const bool isFloat = cafFlags & kCafIsFloat;
    const bool sizeFits = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // Samples must be tightly packed: 2 channels of 16 bits need 2 * 16 / 8 = 4 bytes per packet.
    // 24-bit samples held in 4 bytes each are refused.
    if (!sizeFits || bytesPerPacket != channels * bits / 8) return kAudioFileStreamError_UnsupportedDataFormat;

    AudioStreamBasicDescription& format = facts.dataFormat;
    format.sampleRate = sampleRate;
    format.formatID = formatID;
    // The file flags little-endian data but the stream format flags big-endian data, so the test
    // is inverted. Integers are marked signed at each accepted width, 8 bits included.
    format.formatFlags = kLinearPCMFormatFlagIsPacked |
                         (isFloat ? kLinearPCMFormatFlagIsFloat : kLinearPCMFormatFlagIsSignedInteger) |
                         ((cafFlags & kCafIsLittleEndian) ? 0 : kLinearPCMFormatFlagIsBigEndian);
    format.bytesPerPacket = bytesPerPacket;
    format.framesPerPacket = framesPerPacket;
    // This equals the packet size because beginAudio() refuses formats with more or less than one
    // frame per packet.
    format.bytesPerFrame = bytesPerPacket;
    format.channelsPerFrame = channels;
    format.bitsPerChannel = bits;
    return kNoErr;
}

}  // namespace velora::platform::media
