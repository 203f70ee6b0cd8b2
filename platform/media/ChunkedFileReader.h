#pragma once

#include <cstdint>
#include <optional>

#include "platform/media/AudioStreamReader.h"

namespace velora::platform::media {

// The common part of the readers of chunked files of linear PCM (WAV, AIFF,
// CAF): a preamble, then chunks; small chunks that describe the audio are read
// whole, others are skipped unread, and the audio chunk's frames go out as
// packets of constant size without descriptions. Bytes after the audio chunk
// are ignored. Subclasses say how headers are laid out and read the chunks.
class ChunkedFileReader : public AudioStreamReader {
public:
    ReadResult read(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output) override;
    void discontinuity() override {}
    OSStatus seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) override;
    std::size_t maxPendingBytes() const override { return kLargestReadChunk + 64; }

protected:
    // The largest describing chunk read whole; a larger one means damage.
    static constexpr std::uint32_t kLargestReadChunk = 64 * 1024;

    struct ChunkHeader {
        std::uint32_t type = 0;
        std::optional<std::uint64_t> size;  // none: the chunk runs to the end of the file
    };
    enum class ChunkUse { Skip, Read, Audio };

    virtual std::size_t preambleSize() const = 0;
    virtual OSStatus readPreamble(std::span<const std::uint8_t> preamble, AudioStreamFacts& facts) = 0;
    virtual std::size_t chunkHeaderSize() const = 0;
    virtual ChunkHeader readChunkHeader(std::span<const std::uint8_t> header) const = 0;
    // Chunk bodies of odd size are followed by a pad byte.
    virtual bool padsChunks() const = 0;
    virtual ChunkUse use(std::uint32_t type) const = 0;
    virtual OSStatus readChunk(std::uint32_t type, std::span<const std::uint8_t> body, AudioStreamFacts& facts) = 0;
    // The bytes at the start of the audio chunk before the audio, and how many
    // more to skip after them.
    virtual std::size_t audioPrologueSize() const { return 0; }
    virtual OSStatus readAudioPrologue(std::span<const std::uint8_t>, std::uint64_t& skip) {
        skip = 0;
        return kNoErr;
    }

private:
    enum class State { Preamble, ChunkHeader, ReadChunk, Skip, AudioPrologue, Audio, Trailer };
    State state_ = State::Preamble;
    ChunkHeader chunk_;
    std::uint64_t skipLeft_ = 0;
    std::optional<std::uint64_t> audioLeft_;  // none: to the end
    std::optional<std::uint64_t> audioBytes_;
    std::uint32_t bytesPerPacket_ = 0;

    ReadResult step(std::span<const std::uint8_t> bytes, std::int64_t position, AudioStreamOutput& output);
    OSStatus beginAudio(std::int64_t position, AudioStreamOutput& output);
    std::size_t emitFrames(std::span<const std::uint8_t> bytes, AudioStreamOutput& output);
    std::uint64_t paddedSize(std::uint64_t size) const { return size + (padsChunks() ? size % 2 : 0); }
};

}  // namespace velora::platform::media
