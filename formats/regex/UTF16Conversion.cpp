/*
 * Translates between UTF-8 and UTF-16 through ICU, calling the ICU function once without a
 * destination to learn the size and once more into storage of exactly that size. Offsets are found
 * by walking the text without converting it.
 */
#include "formats/regex/UTF16Conversion.h"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

// ICU takes int32_t lengths; the library refuses longer text before it gets here.
int32_t icuLength(std::size_t n) {
    return static_cast<int32_t>(n);
}

}  // namespace

std::size_t UTF16Conversion::length(std::string_view text) {
    // Without a destination ICU still stores the needed length in units and reports a buffer
    // overflow, which is expected here.
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8WithSub(nullptr, 0, &units, text.data(), icuLength(text.size()), kReplacementCharacter, nullptr,
                         &status);
    return static_cast<std::size_t>(units);
}

void UTF16Conversion::toUTF16(std::string_view text, std::vector<UChar>& out) {
    out.resize(length(text));
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), icuLength(out.size()), nullptr, text.data(), icuLength(text.size()),
                         kReplacementCharacter, nullptr, &status);
}

std::u16string UTF16Conversion::toUTF16(std::string_view text) {
    std::vector<UChar> units;
    toUTF16(text, units);
    return std::u16string(units.begin(), units.end());
}

std::string UTF16Conversion::toUTF8(const UChar* units, std::size_t count) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t bytes = 0;
    u_strToUTF8WithSub(nullptr, 0, &bytes, units, icuLength(count), kReplacementCharacter, nullptr, &status);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    // The sizing call leaves an overflow error in status, and ICU functions return at once when
    // handed a failure, so it is reset first.
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), bytes, nullptr, units, icuLength(count), kReplacementCharacter, nullptr, &status);
    return out;
}

std::size_t UTF16Conversion::utf8Offset(std::string_view text, std::size_t units) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = icuLength(text.size());
    int32_t offset = 0;
    std::size_t counted = 0;
    while (offset < size && counted < units) {
        UChar32 c;
        U8_NEXT(bytes, offset, size, c);
        // Code points above U+FFFF take two units and are never split: for "a" followed by
        // U+1F600, asking for 2 units gives byte offset 5. A malformed sequence makes c negative
        // and counts as one unit, like its replacement.
        counted += (c > 0xFFFF) ? 2 : 1;
    }
    return static_cast<std::size_t>(offset);
}

}  // namespace velora::formats::regex
