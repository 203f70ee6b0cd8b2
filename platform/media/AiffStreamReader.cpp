/*
 * Supplies the AIFF and AIFC rules for a chunk-based reader: the FORM preamble, the chunk headers,
 * which chunks matter, and the linear PCM format that COMM describes. The preamble has to be read
 * before COMM, since it decides whether a compression code is expected there. Samples are not
 * converted; the format flags tell the receiver their byte order and whether they are integers or
 * floats.
 */
#include "platform/media/AiffStreamReader.h"

#include <cmath>

#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

namespace {

// An 80-bit IEEE extended number, as AIFF stores its sample rate.
double readExtended(ByteCursor& cursor) {
    // The mantissa carries its leading 1 explicitly, hence the extra 63 in the shift. For 44,100
    // Hz the exponent field is 0x400E, or 15 above the bias, and the mantissa starts with 0xAC44:
    // 44100 / 32768 times 2 to the 15th.
    const std::uint16_t signAndExponent = cursor.be16();
    const std::uint64_t mantissa = cursor.be64();
    const int exponent = signAndExponent & 0x7FFF;
    // Zero, denormals, infinities and NaN all become 0, which readChunk then refuses as a sample
    // rate.
    if (exponent == 0 || exponent == 0x7FFF) return 0;
    const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (signAndExponent & 0x8000) ? -value : value;
}

}  // namespace

OSStatus AiffStreamReader::readPreamble(std::span<const std::uint8_t> preamble, AudioStreamFacts& facts) {
    ByteCursor cursor(preamble);
    const std::uint32_t form = cursor.code();
    // The FORM size is read only to step over it to the type.
    cursor.be32();
    const std::uint32_t type = cursor.code();
    if (form != fourCharCode("FORM") || (type != kAudioFileAIFFType && type != kAudioFileAIFCType)) {
        return kAudioFileStreamError_InvalidFile;
    }
    // Kept for readChunk, as only an AIFC file has a compression code in its COMM chunk.
    compressedForm_ = type == kAudioFileAIFCType;
    facts.fileFormat = type;
    return kNoErr;
}

ChunkedFileReader::ChunkHeader AiffStreamReader::readChunkHeader(std::span<const std::uint8_t> header) const {
    ByteCursor cursor(header);
    ChunkHeader chunk;
    chunk.type = cursor.code();
    chunk.size = cursor.be32();
    return chunk;
}

// COMM is the only type marked Read, so readChunk can take its body for COMM without looking at
// the type.
ChunkedFileReader::ChunkUse AiffStreamReader::use(std::uint32_t type) const {
    if (type == fourCharCode("COMM")) return ChunkUse::Read;
    if (type == fourCharCode("SSND")) return ChunkUse::Audio;
    return ChunkUse::Skip;
}

OSStatus AiffStreamReader::readChunk(std::uint32_t, std::span<const std::uint8_t> body, AudioStreamFacts& facts) {
    ByteCursor cursor(body);
    const std::uint16_t channels = cursor.be16();
    cursor.be32();  // frames
    const std::uint16_t bits = cursor.be16();
    const double sampleRate = readExtended(cursor);
    // Plain AIFF has no code to read and is treated as uncompressed big-endian integers.
    const std::uint32_t compression = compressedForm_ ? cursor.code() : fourCharCode("NONE");
    // The cursor is tested once, after the last read, so a body that is too short is refused here
    // before its values are used.
    if (!cursor.ok() || channels == 0 || channels > kMaximumStreamChannels || !(sampleRate > 0 && sampleRate <= 1e6)) {
        return kAudioFileStreamError_InvalidFile;
    }
    std::uint32_t flags = kLinearPCMFormatFlagIsPacked;
    const bool bigEndianInteger = compression == fourCharCode("NONE") || compression == fourCharCode("twos");
    const bool isFloat = compression == fourCharCode("fl32") || compression == fourCharCode("FL32") ||
                         compression == fourCharCode("fl64") || compression == fourCharCode("FL64");
    // "sowt" is the little-endian counterpart of "twos": it goes through the same width check and
    // differs only in lacking the big-endian flag.
    if (bigEndianInteger || compression == fourCharCode("sowt")) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kAudioFileStreamError_UnsupportedDataFormat;
        flags |= kLinearPCMFormatFlagIsSignedInteger | (bigEndianInteger ? kLinearPCMFormatFlagIsBigEndian : 0);
    } else if (isFloat) {
        flags |= kLinearPCMFormatFlagIsFloat | kLinearPCMFormatFlagIsBigEndian;
    } else {
        return kAudioFileStreamError_UnsupportedDataFormat;
    }
    // For floats the compression code fixes the width, and the bit count from COMM is passed over.
    const std::uint32_t storedBits = isFloat ? (compression == fourCharCode("fl32") || compression == fourCharCode("FL32") ? 32 : 64)
                                             : bits;
    AudioStreamBasicDescription& format = facts.dataFormat;
    format.sampleRate = sampleRate;
    format.formatID = kAudioFormatLinearPCM;
    format.formatFlags = flags;
    // Each accepted width is a whole number of bytes, so the division is exact: 2 channels of 24
    // bits make 6 bytes. Being uncompressed, a packet is a single frame of that size.
    format.bytesPerFrame = channels * storedBits / 8;
    format.bytesPerPacket = format.bytesPerFrame;
    format.framesPerPacket = 1;
    format.channelsPerFrame = channels;
    format.bitsPerChannel = storedBits;
    return kNoErr;
}

OSStatus AiffStreamReader::readAudioPrologue(std::span<const std::uint8_t> prologue, std::uint64_t& skip) {
    ByteCursor cursor(prologue);
    skip = cursor.be32();  // offset of the first frame; the block size that follows is a hint
    return kNoErr;
}

}  // namespace velora::platform::media
