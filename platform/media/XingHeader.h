#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/media/MpegAudioHeader.h"

namespace velora::platform::media {

// The "Xing" or "Info" tag an encoder puts in the first frame of an MP3 file:
// a frame without audio that counts the frames and bytes of the stream and
// maps percentages of its duration to byte positions.
struct XingHeader {
    std::optional<std::uint32_t> frames;
    std::optional<std::uint32_t> bytes;
    std::optional<std::array<std::uint8_t, 100>> tableOfContents;

    // The tag inside a whole frame, when the frame carries one.
    static std::optional<XingHeader> find(std::span<const std::uint8_t> frame, const MpegAudioHeader& header);
    // The byte position of `fraction` (0 to 1) of the duration, from the
    // start of the frame data; needs the table and the byte count.
    std::optional<std::int64_t> byteOffsetAt(double fraction) const;
};

}  // namespace velora::platform::media
