#pragma once

#include "platform/media/ChunkedFileReader.h"

namespace velora::platform::media {

// Reads Core Audio Format files of linear PCM; the description chunk must
// come before the audio, as in files written for streaming.
class CafStreamReader final : public ChunkedFileReader {
protected:
    std::size_t preambleSize() const override { return 8; }
    OSStatus readPreamble(std::span<const std::uint8_t> preamble, AudioStreamFacts& facts) override;
    std::size_t chunkHeaderSize() const override { return 12; }
    ChunkHeader readChunkHeader(std::span<const std::uint8_t> header) const override;
    bool padsChunks() const override { return false; }
    ChunkUse use(std::uint32_t type) const override;
    OSStatus readChunk(std::uint32_t type, std::span<const std::uint8_t> body, AudioStreamFacts& facts) override;
    std::size_t audioPrologueSize() const override { return 4; }  // the edit count
};

}  // namespace velora::platform::media
