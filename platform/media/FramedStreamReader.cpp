/*
 * Cuts a byte stream that arrives in pieces into audio packets. read switches between two states:
 * while searching, findConfirmedFrame looks for a header backed by the one after it; then
 * takeFrames hands out whole frames until the bytes run out or a header disagrees, which starts
 * the search again. The offset read returns is where unused bytes begin, so those are needed again
 * with more behind them.
 */
#include "platform/media/FramedStreamReader.h"

namespace velora::platform::media {

std::size_t FramedStreamReader::maxPendingBytes() const {
    // A candidate frame and the header after it, while it waits to be confirmed.
    return maximumFrameLength() + headerSize();
}

// The stream's key and known format survive a gap, so the search accepts just frames of the same
// stream and firstFrame is not asked again.
void FramedStreamReader::discontinuity() { state_ = State::Searching; }

std::size_t FramedStreamReader::findConfirmedFrame(std::span<const std::uint8_t> bytes, std::size_t from,
                                                   bool& waiting) const {
    waiting = false;
    const std::size_t headerBytes = headerSize();
    for (std::size_t offset = from; offset + headerBytes <= bytes.size(); ++offset) {
        const auto frame = parseHeader(bytes.data() + offset);
        if (!frame || (formatKnown_ && frame->streamKey != streamKey_)) continue;
        const std::size_t next = offset + frame->length;
        // With 4-byte headers, a 400-byte frame at 100 needs 504 bytes to be confirmed; with 503
        // the search waits at 100.
        if (next + headerBytes > bytes.size()) {
            waiting = true;
            return offset;
        }
        const auto following = parseHeader(bytes.data() + next);
        if (following && following->streamKey == frame->streamKey) return offset;
    }
    // A header may be cut off at the end, so its possible first bytes are kept: of 1000 bytes with
    // 4-byte headers, the last 3 stay and 997 is returned.
    waiting = true;
    return bytes.size() < headerBytes ? from : std::max(from, bytes.size() - headerBytes + 1);
}

ReadResult FramedStreamReader::read(std::span<const std::uint8_t> bytes, std::int64_t position,
                                    AudioStreamOutput& output) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (state_ == State::Searching) {
            bool waiting = false;
            offset = findConfirmedFrame(bytes, offset, waiting);
            if (waiting) return {kNoErr, offset};
            streamKey_ = parseHeader(bytes.data() + offset)->streamKey;
            state_ = State::Frames;
            if (!formatKnown_) {
                const auto frame = parseHeader(bytes.data() + offset);
                bool isAudio = true;
                const OSStatus status = firstFrame(bytes.subspan(offset, frame->length), position + offset, output, isAudio);
                if (status != kNoErr) return {status, offset};
                formatKnown_ = true;
                // A tag frame is stepped over here, or takeFrames would hand it out as a packet.
                if (!isAudio) offset += frame->length;
            }
        }
        const std::size_t before = offset;
        takeFrames(bytes, offset, output);
        if (offset == before && state_ == State::Frames) break;  // the next frame is not complete yet
    }
    return {kNoErr, offset};
}

void FramedStreamReader::takeFrames(std::span<const std::uint8_t> bytes, std::size_t& offset, AudioStreamOutput& output) {
    descriptions_.clear();
    const std::size_t start = offset;
    const std::size_t headerBytes = headerSize();
    while (offset + headerBytes <= bytes.size()) {
        const auto frame = parseHeader(bytes.data() + offset);
        if (!frame || frame->streamKey != streamKey_ || frame->length <= frame->payloadOffset) {
            state_ = State::Searching;
            break;
        }
        if (offset + frame->length > bytes.size()) break;
        AudioStreamPacketDescription description;
        // Counted from `start`, where the block given to the output begins: a frame at 500 with
        // its payload 4 bytes in, in a block from 100, gives 404.
        description.startOffset = static_cast<std::int64_t>(offset - start + frame->payloadOffset);
        description.dataByteSize = frame->length - frame->payloadOffset;
        descriptions_.push_back(description);
        packetBytesRead_ += description.dataByteSize;
        offset += frame->length;
    }
    // Frames taken before a bad header still go out, in one call, and are already counted when the
    // output hears of them.
    if (!descriptions_.empty()) {
        packetsRead_ += descriptions_.size();
        output.packets(bytes.data() + start, static_cast<std::uint32_t>(offset - start),
                       static_cast<std::uint32_t>(descriptions_.size()), descriptions_.data());
    }
}

}  // namespace velora::platform::media
