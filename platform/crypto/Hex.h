#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

// Two hexadecimal digits per byte, in byte order, in the case the caller asks.
class Hex {
public:
    enum class Case { Upper, Lower };

    static std::string encode(std::span<const std::uint8_t> bytes, Case letterCase);
};

}  // namespace velora::platform::crypto
