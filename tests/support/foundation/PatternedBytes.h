#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/foundation/Value.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Bytes that differ from one offset to the next, without a short period.
inline platform::Bytes patterned(std::size_t size) {
    platform::Bytes bytes(size);
    // Over the elements, not their indices: g++ 12 at -O3 took an indexed
    // loop to write past the end when inlined into a loop of sizes.
    std::size_t i = 0;
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>((i * 31 + i / 7) & 0xFF);
        ++i;
    }
    return bytes;
}

}  // namespace velora::testsupport
