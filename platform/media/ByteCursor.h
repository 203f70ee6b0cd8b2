#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/media/Namespace.h"

namespace velora::platform::media {

// Reads numbers and bytes from a block of untrusted bytes. A read past the end
// yields zeros and leaves the cursor failed, so a parser reads a whole header
// and checks ok() once. Not thread-safe; the block must outlive the cursor.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

    std::uint8_t u8();
    std::uint16_t be16();
    std::uint32_t be24();
    std::uint32_t be32();
    std::uint64_t be64();
    std::uint16_t le16();
    std::uint32_t le32();
    // Four characters as a four-character code (first in the high byte).
    std::uint32_t code() { return be32(); }
    void skip(std::size_t count);
    // The next `count` bytes; empty (and failed) when fewer remain.
    std::span<const std::uint8_t> take(std::size_t count);
    std::string_view takeText(std::size_t count);

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;

    bool reserve(std::size_t count);
};

}  // namespace velora::platform::media
