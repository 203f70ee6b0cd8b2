/*
 * Shortens a text by measuring ever longer pieces from both ends and joining the last ones that
 * fit around an ellipsis. The text is measured whole first and converted to UTF-16 only if it has
 * to be cut.
 */
#include "Classes/filemanager/NSStringYBPrivateFunction.h"

#include "platform/foundation/Text.h"
#include "platform/ui/UIStringDrawing.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether a cut before `index` would part a surrogate pair.
bool splitsPair(const std::u16string& units, std::size_t index) {
    return index > 0 && index < units.size() && isHighSurrogate(units[index - 1]) && isLowSurrogate(units[index]);
}

CGFloat widthOf(std::u16string_view units, const UIFont& font) {
    return UIStringDrawing::sizeWithFont(Text::fromUtf16(units), font).width;
}

std::u16string prefixNarrowerThan(const std::u16string& units, CGFloat half, const UIFont& font) {
    std::u16string prefix;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Skips this cut without ending the search; the next index takes in the whole pair.
        if (splitsPair(units, i)) continue;
        const std::u16string_view candidate(units.data(), i);
        if (!(widthOf(candidate, font) < half)) break;
        prefix = candidate;
    }
    return prefix;
}

std::u16string suffixNarrowerThan(const std::u16string& units, CGFloat half, const UIFont& font) {
    std::u16string suffix;
    // The decrement sits in the condition because the index is unsigned; the body still sees 0.
    for (std::size_t n = units.size(); n-- > 0;) {
        if (splitsPair(units, n)) continue;
        const std::u16string_view candidate(units.data() + n, units.size() - n);
        if (!(widthOf(candidate, font) < half)) break;
        suffix = candidate;
    }
    return suffix;
}

}  // namespace

std::optional<std::string> NSStringYBPrivateFunction::stringWithOutMiddleByLength(
    const std::optional<std::string>& text, float width, const UIFont& font) {
    const CGFloat ellipsisWidth = UIStringDrawing::sizeWithFont(kEllipsis, font).width;
    if (ellipsisWidth > width || !text) return std::nullopt;
    const CGFloat half = (width - ellipsisWidth) / 2;
    // With width 100 and an ellipsis of 10, half is 45: a text 89 wide is returned whole, one 90
    // wide is cut. If the ellipsis fills the width exactly, half is 0 and only "..." remains.
    if (UIStringDrawing::sizeWithFont(*text, font).width / 2 < half) return text;
    const std::u16string units = Text::toUtf16(*text);
    return Text::fromUtf16(prefixNarrowerThan(units, half, font)) + kEllipsis +
           Text::fromUtf16(suffixNarrowerThan(units, half, font));
}

}  // namespace velora::app
