#pragma once

#include <cstddef>
#include <optional>

namespace velora::platform {

// The first letter of the Mandarin (Hanyu Pinyin) reading of every CJK
// ideograph from U+4E00 to U+9FA5, for filing Chinese names under a letter.
// An ideograph with several readings takes its common one (曾 c, 单 d).
// The table is generated at build time from ICU's Han-Latin transliterator
// (tools/pinyin); it holds lower-case letters only. Constant; thread-safe.
class PinyinInitials {
public:
    static constexpr char32_t kFirst = 0x4E00;
    static constexpr char32_t kLast = 0x9FA5;
    static constexpr std::size_t kCount = kLast - kFirst + 1;

    // The letter ('a' to 'z') of a code point inside the table; none outside it.
    static std::optional<char> initialOf(char32_t codePoint);

    // Entry k is the letter of U+4E00 + k; NUL-terminated.
    static const char kTable[kCount + 1];
};

}  // namespace velora::platform
