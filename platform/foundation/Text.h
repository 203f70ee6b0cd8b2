#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velora::platform {

// Text as the platform's strings behave, on UTF-8 `std::string`s: UTF-16
// conversion and length (the platform counts characters in UTF-16 units),
// Unicode case mapping, trimming and a stable hash. Malformed UTF-8 or lone
// surrogates become U+FFFD. Thread-safe.
class Text {
public:
    static std::u16string toUtf16(std::string_view utf8);
    static std::string fromUtf16(std::u16string_view utf16);
    static std::size_t utf16Length(std::string_view utf8);
    static bool isValidUtf8(std::string_view bytes);
    // Where the run of ASCII bytes that starts at `from` ends, read eight
    // bytes at a time: replies and headers are mostly ASCII.
    static std::size_t endOfAscii(std::string_view bytes, std::size_t from = 0);

    // Locale-independent full case mapping ("ß" upper-cases to "SS").
    static std::string lowercase(std::string_view utf8);
    static std::string uppercase(std::string_view utf8);

    // Trims blanks and tabs (with any Unicode space separator) at both ends.
    static std::string trimWhitespace(std::string_view utf8);
    // As trimWhitespace, and line ends too.
    static std::string trimWhitespaceAndNewlines(std::string_view utf8);

    // A 32-bit hash that is the same for equal texts in every run (FNV-1a over
    // the UTF-8 bytes): safe to use in file names.
    static std::uint32_t hash(std::string_view utf8);
};

}  // namespace velora::platform
