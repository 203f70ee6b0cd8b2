#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/foundation/Value.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Bytes that differ from one offset to the next, without a short period.
inline platform::Bytes patterned(std::size_t size) {
    platform::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 7) & 0xFF);
    return bytes;
}

}  // namespace velora::testsupport
