#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/Namespace.h"

namespace velora::platform::media {

// Reads big-endian bit fields from untrusted bytes. A read past the end yields
// zeros and leaves the reader failed. Not thread-safe.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Up to 32 bits.
    std::uint32_t bits(int count);
    bool ok() const { return ok_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t bitPosition_ = 0;
    bool ok_ = true;
};

}  // namespace velora::platform::media
