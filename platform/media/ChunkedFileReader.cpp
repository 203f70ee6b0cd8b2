/*
 * Parses a chunked PCM file incrementally as a state machine, whatever the size of the pieces it
 * arrives in. Each step looks at the unconsumed bytes and either handles one element and moves the
 * state on, or consumes nothing until more bytes arrive. Describing chunks fill the shared facts;
 * reaching the audio chunk validates and announces them, and after that whole frames go out as
 * packets. A seek puts the machine straight back into the audio state, which works only once the
 * format has been accepted.
 */
#include "platform/media/ChunkedFileReader.h"

#include <algorithm>

#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/SteppedReading.h"

namespace velora::platform::media {

namespace {

// Bounds the partial frame that emitFrames() may leave unconsumed, keeping it well under
// maxPendingBytes().
constexpr std::uint32_t kLargestFrame = 4096;

}  // namespace

ReadResult ChunkedFileReader::read(std::span<const std::uint8_t> bytes, std::int64_t position,
                                   AudioStreamOutput& output) {
    return readStepwise(
        bytes, position,
        [&](std::span<const std::uint8_t> rest, std::int64_t restPosition) { return step(rest, restPosition, output); },
        [this] { return state_; });
}

ReadResult ChunkedFileReader::step(std::span<const std::uint8_t> bytes, std::int64_t position,
                                   AudioStreamOutput& output) {
    switch (state_) {
    case State::Preamble: {
        // An empty result with the state unchanged asks for the same bytes again with more after
        // them.
        if (bytes.size() < preambleSize()) return {};
        const OSStatus status = readPreamble(bytes.first(preambleSize()), output.facts());
        state_ = State::ChunkHeader;
        return {status, preambleSize()};
    }
    case State::ChunkHeader: {
        if (bytes.size() < chunkHeaderSize()) return {};
        chunk_ = readChunkHeader(bytes.first(chunkHeaderSize()));
        const ChunkUse chunkUse = use(chunk_.type);
        if (chunkUse == ChunkUse::Audio) {
            state_ = State::AudioPrologue;
        } else if (!chunk_.size) {
            // Without a size there is no way to find the next chunk, so only audio may be
            // open-ended.
            return {kAudioFileStreamError_InvalidFile, 0};
        } else if (chunkUse == ChunkUse::Read) {
            // ReadChunk waits for the whole body, so this limit also keeps the pending bytes
            // within maxPendingBytes().
            if (*chunk_.size > kLargestReadChunk) return {kAudioFileStreamError_InvalidFile, 0};
            state_ = State::ReadChunk;
        } else {
            skipLeft_ = paddedSize(*chunk_.size);
            state_ = State::Skip;
        }
        return {kNoErr, chunkHeaderSize()};
    }
    case State::ReadChunk: {
        // Waiting for the pad byte too lets the next header start at the right place; the body
        // handed to readChunk() excludes it.
        const std::uint64_t whole = paddedSize(*chunk_.size);
        if (bytes.size() < whole) return {};
        state_ = State::ChunkHeader;
        return {readChunk(chunk_.type, bytes.first(*chunk_.size), output.facts()), static_cast<std::size_t>(whole)};
    }
    case State::Skip: {
        const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(skipLeft_, bytes.size()));
        skipLeft_ -= taken;
        // audioBytes_ is set once beginAudio() has succeeded, so it tells a skip inside the audio
        // chunk from a skip over an unrelated chunk.
        if (skipLeft_ == 0) state_ = audioBytes_ ? State::Audio : State::ChunkHeader;
        return {kNoErr, taken};
    }
    case State::AudioPrologue: {
        const std::size_t prologue = audioPrologueSize();
        if (bytes.size() < prologue) return {};
        if (chunk_.size && *chunk_.size < prologue) return {kAudioFileStreamError_InvalidFile, 0};
        std::uint64_t skip = 0;
        OSStatus status = readAudioPrologue(bytes.first(prologue), skip);
        if (status == kNoErr && chunk_.size) {
            if (skip > *chunk_.size - prologue) status = kAudioFileStreamError_InvalidFile;
            audioLeft_ = *chunk_.size - prologue - skip;
        }
        // The reported data offset lies past the prologue and the skipped bytes: position 68 with
        // a prologue of 4 and a skip of 8 gives 80. The format is announced before those 8 bytes
        // are consumed.
        if (status == kNoErr) status = beginAudio(position + static_cast<std::int64_t>(prologue + skip), output);
        skipLeft_ = skip;
        state_ = skip > 0 ? State::Skip : State::Audio;
        return {status, prologue};
    }
    case State::Audio:
        return {kNoErr, emitFrames(bytes, output)};
    case State::Trailer:
        return {kNoErr, bytes.size()};
    }
    return {};
}

OSStatus ChunkedFileReader::beginAudio(std::int64_t position, AudioStreamOutput& output) {
    AudioStreamFacts& facts = output.facts();
    const AudioStreamBasicDescription& format = facts.dataFormat;
    if (format.formatID == 0) return kAudioFileStreamError_NotOptimized;  // the audio came before its description
    if (format.formatID != kAudioFormatLinearPCM) return kAudioFileStreamError_UnsupportedDataFormat;
    // The rate test is written as a negation so that a NaN rate is refused as well.
    if (format.bytesPerPacket == 0 || format.bytesPerPacket > kLargestFrame || format.framesPerPacket != 1 ||
        format.channelsPerFrame == 0 || !(format.sampleRate > 0 && format.sampleRate <= 1e6)) {
        return kAudioFileStreamError_UnsupportedDataFormat;
    }
    bytesPerPacket_ = format.bytesPerPacket;
    // An open-ended chunk stores 0 here, which only marks that audio has begun; seek() checks
    // chunk_.size before relying on the number.
    audioBytes_ = audioLeft_.value_or(0);
    facts.formatList = {AudioFormatListItem{format, 0}};
    facts.dataOffset = position;
    if (audioLeft_) {
        facts.audioDataByteCount = *audioLeft_;
        // The division drops a trailing partial frame: 10 bytes of 4-byte frames count as 2
        // packets.
        facts.audioDataPacketCount = *audioLeft_ / bytesPerPacket_;
    }
    facts.bitRate = static_cast<std::uint32_t>(format.sampleRate * format.bytesPerFrame * 8);
    facts.packetSizeUpperBound = bytesPerPacket_;
    facts.maximumPacketSize = bytesPerPacket_;
    // The facts must be complete before this call, and packets may follow only after it.
    output.formatKnown();
    return kNoErr;
}

std::size_t ChunkedFileReader::emitFrames(std::span<const std::uint8_t> bytes, AudioStreamOutput& output) {
    std::uint64_t usable = bytes.size();
    if (audioLeft_) usable = std::min(usable, *audioLeft_);
    const std::uint64_t count = usable / bytesPerPacket_;
    const std::uint64_t taken = count * bytesPerPacket_;
    if (count > 0) {
        output.packets(bytes.data(), static_cast<std::uint32_t>(taken), static_cast<std::uint32_t>(count), nullptr);
    }
    if (audioLeft_) {
        *audioLeft_ -= taken;
        // Less than a frame is left in the chunk, so the remainder is dropped with whatever
        // follows it. With 10 bytes left and 4-byte frames, 8 go out and the last 2 are discarded.
        if (*audioLeft_ < bytesPerPacket_) {
            state_ = State::Trailer;
            return bytes.size();
        }
    }
    // A frame cut off by the end of this block stays unconsumed and comes back with its remaining
    // bytes.
    return static_cast<std::size_t>(taken);
}

OSStatus ChunkedFileReader::seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) {
    // The packet size is 0 until beginAudio() accepts a format, so earlier seeks fail without
    // touching the state.
    if (bytesPerPacket_ == 0) return kAudioFileStreamError_ValueUnknown;
    const std::uint64_t offset = static_cast<std::uint64_t>(packetOffset) * bytesPerPacket_;
    // An offset equal to the audio size is allowed and leaves nothing to play. An open-ended chunk
    // has no upper limit to check.
    if (packetOffset < 0 || (audioBytes_ && chunk_.size && offset > *audioBytes_)) {
        return kAudioFileStreamError_InvalidPacketOffset;
    }
    byteOffset = static_cast<std::int64_t>(offset);
    estimated = false;
    // Counting from the full size rather than from what was left allows seeking backwards, even
    // after the trailer was reached. Any unfinished skip is cancelled because the next bytes
    // already start inside the audio.
    if (chunk_.size) audioLeft_ = *audioBytes_ - offset;
    skipLeft_ = 0;
    state_ = State::Audio;
    return kNoErr;
}

}  // namespace velora::platform::media
