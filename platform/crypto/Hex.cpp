/*
 * Turns bytes into hexadecimal text by looking up each half byte in a digit table.
 */
#include "platform/crypto/Hex.h"
#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

std::string Hex::encode(std::span<const std::uint8_t> bytes, Case letterCase) {
    const char* digits = letterCase == Case::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // High half first: 0xA7 gives digit 10, then digit 7.
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

}  // namespace velora::platform::crypto
