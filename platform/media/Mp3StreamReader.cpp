/*
 * Supplies the MP3-specific parts of a framed stream reader: header parsing, the facts drawn from
 * the first frame, and seeking. firstFrame() stores the first header and a Xing tag if there is
 * one, and seek() depends on both, so it fails until a first frame has been seen.
 */
#include "platform/media/Mp3StreamReader.h"

#include <algorithm>
#include <cmath>

#include "platform/media/AudioFileStreamConstants.h"

namespace velora::platform::media {

namespace {

// The longest layer III frame of any version: MPEG-2.5 at 8 kHz and 160 kbit/s.
constexpr std::uint32_t kLongestFrame = 2881;

}  // namespace

std::uint32_t Mp3StreamReader::maximumFrameLength() const {
    // Until a first header narrows it down, the bound has to cover any layer III stream.
    return first_ ? first_->maximumFrameLength() : kLongestFrame;
}

std::optional<FramedStreamReader::Frame> Mp3StreamReader::parseHeader(const std::uint8_t* bytes) const {
    const auto header = MpegAudioHeader::parse(bytes);
    if (!header) return std::nullopt;
    // The last value packs version and sample rate into one number. Layer III rates reach 48000,
    // well below 2^20, so the two parts do not overlap.
    return Frame{header->frameLength, 0, static_cast<std::uint32_t>(header->version) << 20 | header->sampleRate};
}

OSStatus Mp3StreamReader::firstFrame(std::span<const std::uint8_t> frame, std::int64_t position,
                                     AudioStreamOutput& output, bool& isAudio) {
    // The frame must begin with a header that parses, as first_ is used from here on without a
    // check.
    first_ = MpegAudioHeader::parse(frame.data());
    xing_ = XingHeader::find(frame, *first_);
    isAudio = !xing_;
    xingFrameLength_ = xing_ ? static_cast<std::int64_t>(frame.size()) : 0;

    AudioStreamFacts& facts = output.facts();
    facts.fileFormat = kAudioFileMP3Type;
    AudioStreamBasicDescription& format = facts.dataFormat;
    format.sampleRate = first_->sampleRate;
    format.formatID = kAudioFormatMPEGLayer3;
    format.framesPerPacket = first_->samplesPerFrame;
    format.channelsPerFrame = first_->channels;
    facts.formatList = {AudioFormatListItem{format, 0}};
    facts.packetSizeUpperBound = first_->maximumFrameLength();
    // A tag frame is no audio, so the data begins after it: a 417-byte tag at 1000 puts the offset
    // at 1417.
    facts.dataOffset = position + (xing_ ? static_cast<std::int64_t>(frame.size()) : 0);
    facts.bitRate = first_->bitRate;
    // The tag's byte count includes the tag frame itself, which is taken off; a count no larger
    // than that frame is ignored.
    if (xing_ && xing_->bytes && *xing_->bytes > frame.size()) {
        facts.audioDataByteCount = *xing_->bytes - frame.size();
    }
    if (xing_ && xing_->frames && *xing_->frames > 0) {
        facts.audioDataPacketCount = *xing_->frames;
        if (facts.audioDataByteCount) {
            // For 1000 frames of 1152 samples at 44100 Hz this is about 26.12 s; 522449 bytes of
            // audio then average 160000 bits per second.
            const double seconds = double(*xing_->frames) * first_->samplesPerFrame / first_->sampleRate;
            facts.bitRate = static_cast<std::uint32_t>(std::lround(*facts.audioDataByteCount * 8.0 / seconds));
        }
    }
    output.formatKnown();
    return kNoErr;
}

OSStatus Mp3StreamReader::seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) {
    if (!first_) return kAudioFileStreamError_ValueUnknown;
    if (packetOffset < 0) return kAudioFileStreamError_InvalidPacketOffset;
    estimated = true;
    if (xing_ && xing_->frames && *xing_->frames > 0) {
        // The table is asked by fraction of the whole: packet 250 of 1000 looks up 0.25.
        if (const auto offset = xing_->byteOffsetAt(double(packetOffset) / *xing_->frames)) {
            // The table counts from the tag frame; the audio data starts after it.
            byteOffset = std::max<std::int64_t>(0, *offset - xingFrameLength_);
            return kNoErr;
        }
    }
    // Without a table the average packet so far decides: 100 packets of 41800 bytes give 418 each,
    // so packet 1000 is placed at 418000. Before any packet is read, the first frame's length
    // stands in.
    const double bytesPerPacket = packetsRead() > 0 ? double(packetBytesRead()) / packetsRead()
                                                    : double(first_->frameLength);
    byteOffset = static_cast<std::int64_t>(std::floor(bytesPerPacket * packetOffset));
    return kNoErr;
}

}  // namespace velora::platform::media
