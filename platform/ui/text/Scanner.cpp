/*
 * Holds the text as UTF-16 and moves a single location through it. A scan works on a local
 * position that starts after the skipped characters and writes `location_` only once it has
 * succeeded, so a failed scan does not even consume white space. The location never passes the
 * text's length, which the searches and comparisons rely on.
 */
#include "platform/ui/text/Scanner.h"

#include <algorithm>
#include <climits>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// White space and line ends, as the platform's character set names them.
constexpr char16_t kWhitespaceAndNewlines[] = u" \t\n\r\f\v\u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004"
                                              u"\u2005\u2006\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000";

int hexDigit(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

}  // namespace

Scanner::Scanner(std::string_view text) : text_(Text::toUtf16(text)), skipped_(kWhitespaceAndNewlines) {}

// A location past the end is cut to it; otherwise `compare` in `scanString` would throw for a
// start beyond the text.
void Scanner::setScanLocation(std::size_t location) { location_ = std::min(location, text_.size()); }

void Scanner::setCharactersToBeSkipped(std::string_view characters) { skipped_ = Text::toUtf16(characters); }

bool Scanner::isSkipped(char16_t unit) const { return skipped_.find(unit) != std::u16string::npos; }

std::size_t Scanner::afterSkipping(std::size_t at) const {
    while (at < text_.size() && isSkipped(text_[at])) ++at;
    return at;
}

bool Scanner::isAtEnd() const { return afterSkipping(location_) == text_.size(); }

std::optional<int> Scanner::scanInt() {
    std::size_t at = afterSkipping(location_);
    bool negative = false;
    // Skipping happens before the sign but not after it: "-5" gives -5, while "- 5" finds no digit
    // behind the sign and fails with the location unchanged.
    if (at < text_.size() && (text_[at] == u'-' || text_[at] == u'+')) negative = text_[at++] == u'-';
    const std::size_t digitsStart = at;
    long long value = 0;
    while (at < text_.size() && text_[at] >= u'0' && text_[at] <= u'9') {
        value = std::min<long long>(value * 10 + (text_[at] - u'0'), 1LL << 40);  // far past the range, no overflow
        ++at;
    }
    if (at == digitsStart) return std::nullopt;
    // The digits are consumed even when the value is out of range. "99999999999" moves the
    // location by 11 units and gives INT_MAX.
    location_ = at;
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::optional<unsigned> Scanner::scanHexInt() {
    const std::size_t start = afterSkipping(location_);
    std::size_t at = start;
    // "0x" counts as a prefix only before a digit; otherwise "0" is the number.
    const bool prefixed = at + 2 < text_.size() && text_[at] == u'0' &&
                          (text_[at + 1] == u'x' || text_[at + 1] == u'X') && hexDigit(text_[at + 2]) >= 0;
    // "0x1F" starts its digits at 1 and gives 31. For "0xg" the prefix does not count, so the scan
    // gives 0 and stops at the "x".
    if (prefixed) at += 2;
    const std::size_t digitsStart = at;
    unsigned long long value = 0;
    while (at < text_.size() && hexDigit(text_[at]) >= 0) {
        // The cap keeps a long run of digits from wrapping round: 2^40 * 16 + 15 still fits in 64
        // bits, and the capped value stays above UINT_MAX.
        value = std::min<unsigned long long>(value * 16 + hexDigit(text_[at]), 1ULL << 40);
        ++at;
    }
    if (at == digitsStart) return std::nullopt;
    location_ = at;
    return static_cast<unsigned>(std::min<unsigned long long>(value, UINT_MAX));
}

std::optional<std::string> Scanner::scanUpToString(std::string_view stop) {
    const std::size_t start = afterSkipping(location_);
    const std::size_t found = text_.find(Text::toUtf16(stop), start);
    const std::size_t end = found == std::u16string::npos ? text_.size() : found;
    // Also fails at the end of the text, and for an empty `stop`, which is found at `start`
    // itself.
    if (end == start) return std::nullopt;
    location_ = end;
    // Only leading characters are skipped: scanning "  ab ;" up to ";" gives "ab " with its
    // trailing space and leaves the location on the ";".
    return Text::fromUtf16(std::u16string_view(text_).substr(start, end - start));
}

std::optional<std::string> Scanner::scanString(std::string_view expected) {
    const std::size_t start = afterSkipping(location_);
    const std::u16string wanted = Text::toUtf16(expected);
    // When less text is left than `wanted` holds, `compare` takes the shorter rest and finds it
    // unequal. The match is exact, including case.
    if (wanted.empty() || text_.compare(start, wanted.size(), wanted) != 0) return std::nullopt;
    location_ = start + wanted.size();
    return std::string(expected);
}

}  // namespace velora::platform::ui
