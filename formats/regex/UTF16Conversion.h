#pragma once

#include <unicode/utypes.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// Conversions between the UTF-8 text of the API and the UTF-16 units that ICU
// matches and that ranges count. Malformed input becomes U+FFFD.
class UTF16Conversion {
public:
    // Number of UTF-16 units of `text`.
    static std::size_t length(std::string_view text);
    // Writes the UTF-16 form of `text` into `out` (resized to fit).
    static void toUTF16(std::string_view text, std::vector<UChar>& out);
    static std::u16string toUTF16(std::string_view text);
    static std::string toUTF8(const UChar* units, std::size_t count);
    // Byte offset in `text` of UTF-16 unit `units` (the text's size past the end).
    static std::size_t utf8Offset(std::string_view text, std::size_t units);
};

}  // namespace velora::formats::regex
