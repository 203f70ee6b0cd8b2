/*
 * Converts, measures, checks, case-maps, trims and hashes UTF-8 text. Conversion, length and
 * non-ASCII casing go through ICU's UTF-16 strings, while trimming and validation step through the
 * bytes in place with ICU's U8 macros. endOfAscii is the shared shortcut: validation uses it to
 * skip plain stretches, casing to avoid ICU. Nothing is kept between calls.
 */
#include "platform/foundation/Text.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace velora::platform {

namespace {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ASCII maps the same under every locale; it is most of what is cased (header
// names, schemes), and ICU's round trip through UTF-16 costs far more.
std::string asciiMapped(std::string_view ascii, char first, char last, int shift) {
    std::string mapped(ascii);
    for (char& c : mapped) {
        if (c >= first && c <= last) c = static_cast<char>(c + shift);
    }
    return mapped;
}

bool isBlank(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

bool isBlankOrNewline(UChar32 c) {
    return isBlank(c) || (c >= '\n' && c <= '\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <class Predicate>
std::string trim(std::string_view utf8, Predicate isTrimmed) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // A malformed sequence reads as a negative code point, which neither predicate accepts, so
        // trimming stops there and keeps its bytes.
        if (!isTrimmed(c)) break;
        start = next;
    }
    int32_t end = length;
    // Reading back is bounded by start: if everything was trimmed above, start equals length, this
    // loop does not run and the result is empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (!isTrimmed(c)) break;
        end = previous;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

}  // namespace

std::u16string Text::toUtf16(std::string_view utf8) {
    icu::UnicodeString text = unicode(utf8);
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::string Text::fromUtf16(std::u16string_view utf16) {
    return utf8Of(icu::UnicodeString(utf16.data(), static_cast<int32_t>(utf16.size())));
}

std::size_t Text::utf16Length(std::string_view utf8) {
    // A character beyond U+FFFF is four bytes in UTF-8 but counts as two units.
    return static_cast<std::size_t>(unicode(utf8).length());
}

bool Text::isValidUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // ICU's macros index with int32_t, so longer input is refused before the size is narrowed.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto length = static_cast<int32_t>(bytes.size());
    for (std::size_t at = 0;;) {
        at = endOfAscii(bytes, at);
        if (at == bytes.size()) return true;
        auto i = static_cast<int32_t>(at);
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) return false;
        at = static_cast<std::size_t>(i);
    }
}

std::size_t Text::endOfAscii(std::string_view bytes, std::size_t from) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t at = from;
    for (std::uint64_t word = 0; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        // The mask tells only that some byte of the eight is not ASCII; the byte loop below finds
        // which, and also covers a tail under eight bytes. With twelve bytes and the first high
        // one at 10, it starts at 8 and stops at 10.
        if (word & kHighBits) break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    return at;
}

std::string Text::lowercase(std::string_view utf8) {
    if (endOfAscii(utf8) == utf8.size()) return asciiMapped(utf8, 'A', 'Z', 'a' - 'A');
    return utf8Of(unicode(utf8).toLower(icu::Locale::getRoot()));
}

std::string Text::uppercase(std::string_view utf8) {
    if (endOfAscii(utf8) == utf8.size()) return asciiMapped(utf8, 'a', 'z', 'A' - 'a');
    return utf8Of(unicode(utf8).toUpper(icu::Locale::getRoot()));
}

std::string Text::trimWhitespace(std::string_view utf8) {
    return trim(utf8, isBlank);
}

std::string Text::trimWhitespaceAndNewlines(std::string_view utf8) {
    return trim(utf8, isBlankOrNewline);
}

std::uint32_t Text::hash(std::string_view utf8) {
    std::uint32_t hash = 2166136261u;
    // The bytes must be unsigned: a signed one from 0x80 up would spread its sign into the upper
    // bits and change the hash.
    for (unsigned char byte : utf8) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace velora::platform
