/*
 * Looks up a letter by its code point's distance from kFirst, after checking both bounds.
 */
#include "platform/foundation/PinyinInitials.h"

namespace velora::platform {

std::optional<char> PinyinInitials::initialOf(char32_t codePoint) {
    if (codePoint < kFirst || codePoint > kLast) return std::nullopt;
    return kTable[codePoint - kFirst];
}

}  // namespace velora::platform
