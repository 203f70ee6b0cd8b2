/*
 * Decodes big- and little-endian numbers and byte ranges from a block while moving a position
 * forward. Each read first passes through reserve(), directly or by way of another read, and the
 * position moves only if that succeeds. A failure is permanent: later reads return zeros or empty
 * ranges even if they would have fitted.
 */
#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

bool ByteCursor::reserve(std::size_t count) {
    // position_ never passes the end, so the subtraction cannot wrap, whereas position_ + count
    // could for a huge count.
    if (!ok_ || count > bytes_.size() - position_) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteCursor::u8() {
    if (!reserve(1)) return 0;
    return bytes_[position_++];
}

std::uint16_t ByteCursor::be16() {
    if (!reserve(2)) return 0;
    const std::uint16_t value = static_cast<std::uint16_t>((bytes_[position_] << 8) | bytes_[position_ + 1]);
    position_ += 2;
    return value;
}

std::uint32_t ByteCursor::be24() {
    if (!reserve(3)) return 0;
    const std::uint32_t value = (std::uint32_t{bytes_[position_]} << 16) | (std::uint32_t{bytes_[position_ + 1]} << 8) |
                                bytes_[position_ + 2];
    position_ += 3;
    return value;
}

std::uint32_t ByteCursor::be32() {
    if (!reserve(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | bytes_[position_ + i];
    position_ += 4;
    return value;
}

// The high half is read in its own statement to fix the order of the two reads. If only the second
// fails, the result keeps the high half, so check ok().
std::uint64_t ByteCursor::be64() {
    const std::uint64_t high = be32();
    return (high << 32) | be32();
}

std::uint16_t ByteCursor::le16() {
    if (!reserve(2)) return 0;
    const std::uint16_t value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
}

std::uint32_t ByteCursor::le32() {
    if (!reserve(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[position_ + i];
    position_ += 4;
    return value;
}

void ByteCursor::skip(std::size_t count) {
    if (reserve(count)) position_ += count;
}

std::span<const std::uint8_t> ByteCursor::take(std::size_t count) {
    if (!reserve(count)) return {};
    auto part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
}

// The view points into the block and has no terminating zero.
std::string_view ByteCursor::takeText(std::size_t count) {
    auto part = take(count);
    return {reinterpret_cast<const char*>(part.data()), part.size()};
}

}  // namespace velora::platform::media
