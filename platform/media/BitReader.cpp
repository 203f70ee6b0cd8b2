/*
 * Extracts bit fields one bit at a time, highest bit first; a bad count or a read past the end
 * fails the reader for good.
 */
#include "platform/media/BitReader.h"

namespace velora::platform::media {

std::uint32_t BitReader::bits(int count) {
    if (!ok_ || count < 0 || count > 32 || bitPosition_ + static_cast<std::size_t>(count) > bytes_.size() * 8) {
        ok_ = false;
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bitPosition_) {
        const std::uint8_t byte = bytes_[bitPosition_ / 8];
        value = (value << 1) | ((byte >> (7 - bitPosition_ % 8)) & 1u);
    }
    return value;
}

}  // namespace velora::platform::media
