#pragma once

#include <optional>

#include "platform/media/FramedStreamReader.h"
#include "platform/media/MpegAudioHeader.h"
#include "platform/media/XingHeader.h"

namespace velora::platform::media {

// Reads MPEG layer III frames (the ID3 tag before them is skipped by the
// stream). A leading Xing or Info frame is no packet: it gives the byte count,
// the bit rate of a variable-rate file and the table that places seeks.
class Mp3StreamReader final : public FramedStreamReader {
public:
    OSStatus seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) override;

protected:
    std::uint32_t headerSize() const override { return MpegAudioHeader::kSize; }
    std::uint32_t maximumFrameLength() const override;
    std::optional<Frame> parseHeader(const std::uint8_t* bytes) const override;
    OSStatus firstFrame(std::span<const std::uint8_t> frame, std::int64_t position, AudioStreamOutput& output,
                        bool& isAudio) override;

private:
    std::optional<MpegAudioHeader> first_;
    std::optional<XingHeader> xing_;
    std::int64_t xingFrameLength_ = 0;
};

}  // namespace velora::platform::media
