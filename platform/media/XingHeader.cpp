/*
 * Finds a Xing or Info tag in an MP3 frame and uses its table to turn a fraction of the duration
 * into a byte position.
 */
#include "platform/media/XingHeader.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

namespace {

constexpr std::uint32_t kHasFrames = 1;
constexpr std::uint32_t kHasBytes = 2;
constexpr std::uint32_t kHasTable = 4;

}  // namespace

std::optional<XingHeader> XingHeader::find(std::span<const std::uint8_t> frame, const MpegAudioHeader& header) {
    ByteCursor cursor(frame);
    cursor.skip(MpegAudioHeader::kSize + header.sideInfoSize);
    const std::string_view tag = cursor.takeText(4);
    if (!cursor.ok() || (tag != "Xing" && tag != "Info")) return std::nullopt;
    const std::uint32_t flags = cursor.be32();
    XingHeader xing;
    // The optional fields follow each other without gaps in this order, so each must be read when
    // its flag is set for the next to be found. A frame that ends early yields no tag at all.
    if (flags & kHasFrames) xing.frames = cursor.be32();
    if (flags & kHasBytes) xing.bytes = cursor.be32();
    if (flags & kHasTable) {
        auto table = cursor.take(100);
        if (cursor.ok()) {
            xing.tableOfContents.emplace();
            std::copy(table.begin(), table.end(), xing.tableOfContents->begin());
        }
    }
    if (!cursor.ok()) return std::nullopt;
    return xing;
}

std::optional<std::int64_t> XingHeader::byteOffsetAt(double fraction) const {
    if (!tableOfContents || !bytes) return std::nullopt;
    const double percent = std::clamp(fraction, 0.0, 1.0) * 100.0;
    const int index = std::min(99, static_cast<int>(percent));
    const double low = (*tableOfContents)[index];
    // The table has no entry for 100 percent, so its end is taken as 256, the whole stream.
    const double high = index < 99 ? (*tableOfContents)[index + 1] : 256.0;
    // Interpolates between entries. For 0.255 the index is 25; with entries 60 and 64 this gives
    // 62, and of 1024000 bytes the offset is 248000.
    const double scaled = low + (high - low) * (percent - index);
    return static_cast<std::int64_t>(std::floor(scaled / 256.0 * *bytes));
}

}  // namespace velora::platform::media
