/*
 * Declares the WAVE side of a chunked file reader, with the fixed sizes of the opening bytes and
 * chunk headers.
 */
#pragma once

#include "platform/media/ChunkedFileReader.h"

namespace velora::platform::media {

// Reads RIFF WAVE files of integer or floating-point linear PCM.
class WaveStreamReader final : public ChunkedFileReader {
protected:
    std::size_t preambleSize() const override { return 12; }
    OSStatus readPreamble(std::span<const std::uint8_t> preamble, AudioStreamFacts& facts) override;
    std::size_t chunkHeaderSize() const override { return 8; }
    ChunkHeader readChunkHeader(std::span<const std::uint8_t> header) const override;
    // RIFF chunks start at even offsets: a body of 5 bytes is followed by one padding byte.
    bool padsChunks() const override { return true; }
    ChunkUse use(std::uint32_t type) const override;
    OSStatus readChunk(std::uint32_t type, std::span<const std::uint8_t> body, AudioStreamFacts& facts) override;
};

}  // namespace velora::platform::media
