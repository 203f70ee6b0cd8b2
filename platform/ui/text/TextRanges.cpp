/*
 * Converts UTF-8 to UTF-16 for each edit, so that positions index units directly, and converts the
 * result back. Ranges go through `clamped` before they are used to cut. No state is kept between
 * calls, and each call's work grows with the length of the whole text.
 */
#include "platform/ui/text/TextRanges.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::size_t TextRanges::length(std::string_view text) { return Text::utf16Length(text); }

NSRange TextRanges::clamped(std::string_view text, NSRange range) {
    const std::size_t total = length(text);
    const std::size_t location = std::min(range.location, total);
    // Comparing with what is left, rather than adding location and length, keeps a huge length
    // from overflowing. In a text of 5 units, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    return {location, std::min(range.length, total - location)};
}

std::string TextRanges::replace(std::string_view text, NSRange range, std::string_view replacement) {
    std::u16string units = Text::toUtf16(text);
    const NSRange cut = clamped(text, range);
    units.replace(cut.location, cut.length, Text::toUtf16(replacement));
    return Text::fromUtf16(units);
}

NSRange TextRanges::deletion(std::string_view text, NSRange selection) {
    const NSRange cut = clamped(text, selection);
    if (cut.length > 0) return cut;
    if (cut.location == 0) return {0, 0};
    const std::u16string units = Text::toUtf16(text);
    const char16_t before = units[cut.location - 1];
    // A low surrogate before the caret means the character takes two units. With "a" and an emoji,
    // 3 units, a caret at 3 gives {1, 2}. The check on the location keeps the subtraction below
    // from going under zero.
    const bool pairEnd = before >= 0xDC00 && before <= 0xDFFF && cut.location >= 2;
    const std::size_t width = pairEnd ? 2 : 1;
    return {cut.location - width, width};
}

std::size_t TextRanges::following(std::string_view text, std::size_t location) {
    const std::u16string units = Text::toUtf16(text);
    if (location >= units.size()) return units.size();
    const char16_t unit = units[location];
    // A high surrogate as the last unit has no partner, so it counts as one unit and the result
    // stays within the text.
    const bool pairStart = unit >= 0xD800 && unit <= 0xDBFF && location + 1 < units.size();
    return location + (pairStart ? 2 : 1);
}

std::string TextRanges::substring(std::string_view text, NSRange range) {
    const NSRange cut = clamped(text, range);
    return Text::fromUtf16(Text::toUtf16(text).substr(cut.location, cut.length));
}

}  // namespace velora::platform::ui
