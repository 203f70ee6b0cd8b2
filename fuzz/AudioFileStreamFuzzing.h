#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/AudioFileStream.h"

namespace velora::fuzz {

// Feeds `data` to a stream parser the way a network reader does: the first
// byte sets the piece size, a piece in the middle is marked as following a
// gap, and once packets flow the parser is asked to seek. Every packet
// description is checked against the bytes handed over.
inline void parseAudioStream(const std::uint8_t* data, std::size_t size, std::uint32_t hint) {
    using namespace velora::platform::media;
    if (size == 0) return;
    const std::size_t piece = 1 + data[0] * 17;
    ++data;
    --size;
    std::unique_ptr<AudioFileStream> stream;
    AudioFileStream::open(
        [](AudioFileStream& parser, AudioFileStreamPropertyID property, std::uint32_t*) {
            std::uint32_t bytes = 0;
            if (parser.getPropertyInfo(property, &bytes, nullptr) != kNoErr) return;
            auto value = std::make_unique<std::uint8_t[]>(bytes + 1);
            parser.getProperty(property, bytes, value.get());
        },
        [](std::uint32_t bytes, std::uint32_t count, const void*, const AudioStreamPacketDescription* descriptions) {
            for (std::uint32_t i = 0; descriptions && i < count; ++i) {
                if (descriptions[i].startOffset < 0 ||
                    static_cast<std::uint64_t>(descriptions[i].startOffset) + descriptions[i].dataByteSize > bytes) {
                    __builtin_trap();
                }
            }
        },
        hint, stream);
    for (std::size_t offset = 0, round = 0; offset < size; offset += piece, ++round) {
        const std::uint32_t flags = round == 3 ? kAudioFileStreamParseFlag_Discontinuity : 0;
        if (stream->parseBytes({data + offset, std::min(piece, size - offset)}, flags) != kNoErr) return;
        if (round == 5) {
            std::int64_t byteOffset = 0;
            std::uint32_t seekFlags = 0;
            stream->seek(data[0], byteOffset, seekFlags);
        }
    }
}

}  // namespace velora::fuzz
