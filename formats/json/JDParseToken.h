#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

enum class JDTokenType : std::uint8_t {
    Invalid = 0,
    Number = 1,
    String = 2,
    ObjectBegin = 3,
    ObjectEnd = 4,
    ArrayBegin = 5,
    ArrayEnd = 6,
    Separator = 7,
    Comma = 8,
    True = 9,
    False = 10,
    Null = 11,
};

enum class JDValueType : std::uint8_t {
    None = 0,
    String = 5,
    LongLong = 7,
    UnsignedLongLong = 11,
    Double = 13,
};

// The hash by which the decoder's token cache finds a string or number:
// start from kJDValueHashSeed (plus the kind and low bits for numbers) and
// feed every value byte. Strings longer than kJDHashedStringLength bytes and
// number texts longer than kJDHashedNumberLength are never cached and get no
// hash (0).
constexpr std::uint32_t kJDValueHashSeed = 1402737925;
constexpr std::size_t kJDHashedStringLength = 15;
constexpr std::size_t kJDHashedNumberLength = 8;

constexpr std::uint32_t JDValueHashStep(std::uint32_t hash, unsigned char byte) {
    return (hash * 33 + byte - 29) ^ (hash >> 19);
}

// The token last read: its bytes in the input (a string's with both quotes)
// and its value. A string's value bytes point into the input when it had no
// escapes, else into the parse state's token buffer; either way they are valid
// until the next token is read. A number's value bytes are its text, its kind
// comes from the text's form, and the number itself is there once the parse
// state has converted it.
struct JDParseToken {
    JDTokenType type = JDTokenType::Invalid;
    std::string_view bytes;
    JDValueType valueType = JDValueType::None;
    std::string_view string;
    std::uint32_t valueHash = 0;
    union {
        std::int64_t longLongValue;
        std::uint64_t unsignedLongLongValue;
        double doubleValue = 0;
    };
};

}  // namespace velora::formats::json
