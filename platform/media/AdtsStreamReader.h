#pragma once

#include <optional>

#include "platform/media/FramedStreamReader.h"

namespace velora::platform::media {

// Reads ADTS AAC frames (the ID3 tag before them is skipped by the stream).
// Packets are the raw AAC frames without their ADTS headers; the magic cookie
// is the AudioSpecificConfig the headers describe, and the first frame tells
// whether the stream is HE-AAC.
class AdtsStreamReader final : public FramedStreamReader {
public:
    OSStatus seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) override;

protected:
    std::uint32_t headerSize() const override { return kHeaderSize; }
    std::uint32_t maximumFrameLength() const override { return kMaximumFrameLength; }
    std::optional<Frame> parseHeader(const std::uint8_t* bytes) const override;
    OSStatus firstFrame(std::span<const std::uint8_t> frame, std::int64_t position, AudioStreamOutput& output,
                        bool& isAudio) override;

private:
    static constexpr std::uint32_t kHeaderSize = 7;
    static constexpr std::uint32_t kMaximumFrameLength = 8191;  // the 13-bit length field
    std::uint32_t firstFrameLength_ = 0;
};

}  // namespace velora::platform::media
