/*
 * Measures, trims and counts post text in UTF-16 units.
 */
#include "Classes/sharing/ShareTextLimit.h"

#include "platform/foundation/Text.h"

namespace velora::app {

std::size_t ShareTextLimit::length(const std::string& text) { return Text::utf16Length(text); }

std::string ShareTextLimit::cut(const std::string& text) {
    if (length(text) <= kMaximum) return text;
    std::u16string units = Text::toUtf16(text);
    std::size_t end = kMaximum;
    // A high surrogate at index 139 has its partner at 140, which is cut, so only 139 units stay
    // and no half character remains.
    if (units[end - 1] >= 0xD800 && units[end - 1] <= 0xDBFF) --end;
    units.resize(end);
    return Text::fromUtf16(units);
}

std::string ShareTextLimit::counterText(const std::string& text) {
    return std::to_string(length(text)) + "/" + std::to_string(kMaximum);
}

}  // namespace velora::app
