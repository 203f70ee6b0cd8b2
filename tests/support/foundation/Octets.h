/*
 * Helpers to spell out binary test data and to print it: bytes({1, 2}) + "ab" gives the octets 1,
 * 2, 97, 98.
 */
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "tests/support/system/Namespace.h"

// Byte strings written as octets and texts, and joined.
namespace velora::testsupport {

using platform::Bytes;

// Keeps the low eight bits of each number: 0x1FF becomes 0xFF.
inline Bytes bytes(std::initializer_list<int> octets) {
    Bytes out;
    for (int octet : octets) out.push_back(static_cast<std::uint8_t>(octet));
    return out;
}

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes operator+(Bytes a, std::string_view text) {
    a.insert(a.end(), text.begin(), text.end());
    return a;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The placeholder tells an absent value from an empty one, which gives an empty string.
inline std::string text(const std::optional<Bytes>& value) {
    return value ? std::string(value->begin(), value->end()) : "(nothing)";
}

}  // namespace velora::testsupport
