/*
 * Turns ADTS headers into packet boundaries and, from the first frame, into the stream's facts:
 * cookie, format, format list and data offset. Both parseHeader and firstFrame go through
 * readFields, so they agree on what a valid header is. The first frame's length is kept for seek,
 * which estimates from it until packets have been counted and has no answer before it is set.
 */
#include "platform/media/AdtsStreamReader.h"

#include <cmath>

#include "platform/media/AacProfileProbe.h"
#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/AudioSpecificConfig.h"

namespace velora::platform::media {

namespace {

constexpr std::uint32_t kFramesPerPacket = 1024;
// The largest raw AAC frame: 6144 bits for each channel.
constexpr std::uint32_t kMaximumPacketBytesPerChannel = 768;

struct AdtsFields {
    std::uint32_t objectType;
    std::uint32_t sampleRateIndex;
    std::uint32_t channelConfiguration;
    std::uint32_t headerLength;
    std::uint32_t frameLength;
    std::uint32_t rawBlocks;
};

// Reads bytes 0 to 6 without a length, so the caller must supply at least kHeaderSize bytes.
std::optional<AdtsFields> readFields(const std::uint8_t* bytes) {
    // The mask leaves out the MPEG version bit and the checksum bit, so 0xF1 and 0xF9 both pass as
    // a second byte.
    if (bytes[0] != 0xFF || (bytes[1] & 0xF6) != 0xF0) return std::nullopt;  // sync, layer 0
    AdtsFields fields;
    // A set bit means no checksum; when it is clear, two checksum bytes lengthen the header to 9.
    fields.headerLength = (bytes[1] & 1) ? 7 : 9;
    fields.objectType = (bytes[2] >> 6) + 1;
    fields.sampleRateIndex = (bytes[2] >> 2) & 15;
    fields.channelConfiguration = ((bytes[2] & 1) << 2) | (bytes[3] >> 6);
    // The 13 bits span three bytes and count the header too: 0x80, 0x2E, 0x7F give 0 + 368 + 3 =
    // 371 bytes.
    fields.frameLength = ((bytes[3] & 3u) << 11) | (std::uint32_t{bytes[4]} << 3) | (bytes[5] >> 5);
    fields.rawBlocks = (bytes[6] & 3) + 1;
    // A frame must hold exactly one raw block, because it is handed on as one packet, and must be
    // longer than its header so that the packet is not empty.
    if (AudioSpecificConfig::sampleRateForIndex(fields.sampleRateIndex) == 0 || fields.channelConfiguration == 0 ||
        fields.rawBlocks != 1 || fields.frameLength <= fields.headerLength) {
        return std::nullopt;
    }
    return fields;
}

}  // namespace

std::optional<FramedStreamReader::Frame> AdtsStreamReader::parseHeader(const std::uint8_t* bytes) const {
    const auto fields = readFields(bytes);
    if (!fields) return std::nullopt;
    // The index takes 4 bits and the channels 3, so the fields do not overlap: object type 2,
    // index 4 and 2 channels make 0x242.
    const std::uint32_t key = fields->objectType << 8 | fields->sampleRateIndex << 4 | fields->channelConfiguration;
    return Frame{fields->frameLength, fields->headerLength, key};
}

OSStatus AdtsStreamReader::firstFrame(std::span<const std::uint8_t> frame, std::int64_t position,
                                      AudioStreamOutput& output, bool& isAudio) {
    // The result is dereferenced untested, so `frame` must start with a header that parseHeader
    // accepts.
    const AdtsFields fields = *readFields(frame.data());
    isAudio = true;
    firstFrameLength_ = fields.frameLength;

    AudioStreamFacts& facts = output.facts();
    facts.fileFormat = kAudioFileAAC_ADTSType;
    facts.magicCookie = AudioSpecificConfig::make(fields.objectType, fields.sampleRateIndex, fields.channelConfiguration);
    AudioStreamBasicDescription& format = facts.dataFormat;
    format.sampleRate = AudioSpecificConfig::sampleRateForIndex(fields.sampleRateIndex);
    format.formatID = kAudioFormatMPEG4AAC;
    format.formatFlags = fields.objectType;
    format.framesPerPacket = kFramesPerPacket;
    // Channel configuration 7 is 7.1: eight channels.
    format.channelsPerFrame = fields.channelConfiguration == 7 ? 8 : fields.channelConfiguration;
    const auto profile = AacProfileProbe::probe(facts.magicCookie, frame.subspan(fields.headerLength));
    facts.formatList = AacProfileProbe::formatList(format, profile);
    facts.packetSizeUpperBound = kMaximumPacketBytesPerChannel * format.channelsPerFrame;
    facts.dataOffset = position;
    // This comes after all facts are filled in, because it announces them and listeners may read
    // them at once.
    output.formatKnown();
    return kNoErr;
}

OSStatus AdtsStreamReader::seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) {
    if (firstFrameLength_ == 0) return kAudioFileStreamError_ValueUnknown;
    if (packetOffset < 0) return kAudioFileStreamError_InvalidPacketOffset;
    // Packets read so far are without headers; frames in the file have them.
    const double bytesPerFrame = packetsRead() > 0
                                     ? double(packetBytesRead()) / packetsRead() + kHeaderSize
                                     : double(firstFrameLength_);
    // With 36,400 bytes read over 100 packets a frame averages 371 bytes, so packet 10 is placed
    // at 3710. The offset counts from the first frame, not from the start of the file.
    byteOffset = static_cast<std::int64_t>(std::floor(bytesPerFrame * packetOffset));
    estimated = true;
    return kNoErr;
}

}  // namespace velora::platform::media
