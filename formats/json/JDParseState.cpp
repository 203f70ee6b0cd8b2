/*
 * Cuts JSON text into tokens, one per call, over an input view that it does not copy. scanToken()
 * skips white space and comments, then picks the scanner by the first byte; a scanner moves
 * position_ past the token only when it succeeds. A string token views the input directly unless
 * an escape or bad UTF-8 sends it through the token buffer, which the next decoded string
 * overwrites. A number is only checked and classified here, and convertNumber() turns the current
 * token into a value later. The first error recorded between begin() and end() is the one kept.
 */
#include "formats/json/JDParseState.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formats/json/JDUTF8.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {

const char* const kUnexpectedToken =
    "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.";
const char* const kInvalidString = "Invalid string.";
const char* const kControlInString = "Invalid character < 0x20 found in string: 0x%2.2x.";
const char* const kUTF8CutOff = "End of buffer reached while parsing UTF8 in \"\" string.";
const char* const kIllegalUTF8 = "Illegal UTF8 sequence found in \"\" string.";
const char* const kBadHexDigit =
    "Unexpected character found in \\u Unicode escape sequence.  Found '%c', expected [0-9a-fA-F].";
const char* const kInvalidEscape = "Invalid escape sequence found in \"\" string.";
const char* const kMissingSecondEscape =
    "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode escape sequence.";
const char* const kIllegalEscape = "Illegal \\u Unicode escape sequence.";
const char* const kInvalidNumber = "Invalid number.";
const char* const kBelowMinimum = "The value '%s' exceeded the minimum value that could be represented: %lld.";
const char* const kAboveMaximum = "The value '%s' exceeded the maximum value that could be represented: %llu.";
const char* const kNotADouble = "The value '%s' could not be represented as a 'double' due to %s.";
const char* const kNotAllConsumed =
    "The conversion function did not consume all of the number tokens characters.";
const char* const kUnableToResize = "Internal error: Unable to resize temporary buffer. %@ line #%ld";
const char* const kReplacementCharacter = "\xEF\xBF\xBD";
const std::size_t kReplacementLength = 3;
const char* const kSourceFileName = "JDParseState.cpp";

const std::size_t kTokenBufferMultiple = 4096;
// Room kept free at the end of the token buffer, and the least it grows by.
const std::size_t kTokenBufferSlack = 16;
const std::size_t kTokenBufferGrowth = 1024;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The high bit of each byte of the eight that is a quote, a backslash, a
// control character or beyond ASCII (the bytes a string scan must stop at);
// exact from the lowest such byte up, which is all a scan needs.
std::uint64_t specialBytes(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    // XOR with a repeated character turns its bytes to zero, and taking 1 from a zero byte borrows
    // and sets the high bit. The borrow can mark the next byte as well: behind a quote, '#' (0x23)
    // becomes 0x01 and is marked too. So marks above the lowest one cannot be relied on.
    auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
    // 0x1F less 0x20 wraps to 0xFF and is marked, while 0x20 gives 0 and is not. The mask with
    // ~bytes leaves out bytes beyond ASCII, which the last term below adds.
    const std::uint64_t below0x20 = (bytes - kOnes * 0x20) & ~bytes & kHighBits;
    return hasZeroByte(bytes ^ (kOnes * '"')) | hasZeroByte(bytes ^ (kOnes * '\\')) | below0x20 | (bytes & kHighBits);
}

// Must pick the same bytes as specialBytes(), since plainRunEnd() uses both on one string.
bool isSpecialByte(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Succeeds only if the whole text was used. outOfRange tells a number too big for the type from
// text that is no integer, so that the caller can word its error.
template <class Integer>
bool convertInteger(std::string_view text, Integer& value, bool& outOfRange) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    outOfRange = ec == std::errc::result_out_of_range;
    return ec == std::errc() && end == text.data() + text.size();
}

std::uint32_t hashBytes(std::uint32_t hash, const unsigned char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) hash = JDValueHashStep(hash, bytes[i]);
    return hash;
}

// Longer texts get 0 without being read, so equal hashes do not prove equal texts.
std::uint32_t stringHash(std::string_view value) {
    if (value.size() > kJDHashedStringLength) return 0;
    return hashBytes(kJDValueHashSeed, reinterpret_cast<const unsigned char*>(value.data()), value.size());
}

// The type shifts the seed, so it takes part in the hash along with the text.
std::uint32_t numberHash(std::string_view text, JDValueType type) {
    if (text.size() > kJDHashedNumberLength) return 0;
    return hashBytes(kJDValueHashSeed + static_cast<std::uint32_t>(type),
                     reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

JDParseState::JDParseState(unsigned options)
    : options_(options), tokenBuffer_(tokenFixedArea_.data(), tokenFixedArea_.size(), kTokenBufferMultiple) {}

// The input must stay alive while tokens are in use, since they view it. Going back to the fixed
// area also frees heap storage left from an earlier run.
void JDParseState::begin(std::string_view input) {
    input_ = input;
    position_ = 0;
    lineNumber_ = 1;
    error_ = nullptr;
    token_ = JDParseToken();
    tokenBuffer_.useFixedArea(tokenFixedArea_.data(), tokenFixedArea_.size(), kTokenBufferMultiple);
    tokenLength_ = 0;
}

// Drops the error along with the views, so the caller must fetch it first.
void JDParseState::end() {
    input_ = {};
    token_ = JDParseToken();
    tokenBuffer_.release();
    tokenLength_ = 0;
    error_ = nullptr;
}

void JDParseState::recordError(std::string message) { recordErrorAt(std::move(message), position_); }

void JDParseState::recordErrorAt(std::string message, std::size_t position) {
    // The first error wins. A scanner can thus record its exact message and return false, and the
    // general message that failToken() adds afterwards has no effect.
    if (error_) return;
    auto info = Dict::make({{Error::kLocalizedDescriptionKey, Value(std::move(message))},
                            {kAtIndexKey, Value(std::uint64_t{position})},
                            {kLineNumberKey, Value(std::uint64_t{lineNumber_})}});
    error_ = std::make_shared<Error>(kErrorDomain, -1, info);
}

// 0 when no line ends at the index; CR LF is one line end.
std::size_t JDParseState::lineEndLength(std::size_t index) const {
    const unsigned char c = byteAt(index);
    if (c == '\n') return 1;
    if (c == '\r') return has(index + 1) && byteAt(index + 1) == '\n' ? 2 : 1;
    if (!(options_ & JDParseUnicodeNewlines)) return 0;
    // These are the UTF-8 bytes of U+0085, and below of U+2028 and U+2029. The has() checks come
    // first so that a sequence cut off by the end of the input is not read past it.
    if (c == 0xC2 && has(index + 1) && byteAt(index + 1) == 0x85) return 2;
    if (c == 0xE2 && has(index + 2) && byteAt(index + 1) == 0x80 &&
        (byteAt(index + 2) == 0xA8 || byteAt(index + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

// Most tokens follow one another directly: a printable ASCII byte other than
// "/" ends the white space at once.
bool JDParseState::endsWhiteSpace(unsigned char c) { return c > ' ' && c < 0x80 && c != '/'; }

void JDParseState::skipWhiteSpace() {
    while (!atEnd()) {
        const unsigned char c = byteAt(position_);
        if (endsWhiteSpace(c)) return;
        if (c == ' ' || c == '\t') {
            ++position_;
        } else if (std::size_t length = lineEndLength(position_)) {
            position_ += length;
            // One step for each line end, whatever its length, so CR LF raises the line number by
            // 1.
            ++lineNumber_;
        } else if (c == '/' && (options_ & JDParseAllowComments) && has(position_ + 1) &&
                   (byteAt(position_ + 1) == '*' || byteAt(position_ + 1) == '/')) {
            if (byteAt(position_ + 1) == '*') {
                skipBlockComment();
            } else {
                skipLineComment();
            }
        } else {
            return;
        }
    }
}

// An unclosed comment runs to the end of the input.
void JDParseState::skipBlockComment() {
    position_ += 2;
    while (!atEnd()) {
        if (byteAt(position_) == '*' && has(position_ + 1) && byteAt(position_ + 1) == '/') {
            position_ += 2;
            return;
        }
        // Line ends inside the comment must be counted too, or later errors would name too low a
        // line.
        if (std::size_t length = lineEndLength(position_)) {
            position_ += length;
            ++lineNumber_;
        } else {
            ++position_;
        }
    }
}

// Stops before the line end, which the white space then counts.
void JDParseState::skipLineComment() {
    position_ += 2;
    while (!atEnd() && lineEndLength(position_) == 0) ++position_;
}

bool JDParseState::failToken() {
    recordError(kUnexpectedToken);
    return false;
}

// Values, and any token after white space.
bool JDParseState::scanToken() {
    // Tokens mostly follow one another directly.
    if (atEnd() || !endsWhiteSpace(byteAt(position_))) skipWhiteSpace();
    // Punctuation is left to nextToken(); only values are scanned below.
    if (!atEnd() && kPunctuation[byteAt(position_)] != JDTokenType::Invalid) return nextToken();
    // Taken after the white space, so that token_.bytes starts at the token itself.
    const std::size_t start = position_;
    // Literals set no value type of their own, so the one from the token before must not linger.
    token_.valueType = JDValueType::None;
    if (atEnd()) return failToken();
    bool scanned = true;
    switch (byteAt(position_)) {
        case 't': scanned = scanLiteral("true", JDTokenType::True); break;
        case 'f': scanned = scanLiteral("false", JDTokenType::False); break;
        case 'n': scanned = scanLiteral("null", JDTokenType::Null); break;
        case '"': scanned = scanString(); break;
        default:
            if (byteAt(position_) == '-' || isDigit(byteAt(position_))) {
                scanned = scanNumber();
            } else {
                return failToken();
            }
    }
    if (!scanned) return failToken();
    // The source text as written: for the string "ab" this is four bytes with the quotes, while
    // token_.string holds two.
    token_.bytes = input_.substr(start, position_ - start);
    return true;
}

// A literal needs one more byte after it in the input.
bool JDParseState::scanLiteral(std::string_view word, JDTokenType type) {
    // The byte after the word must exist but is not looked at here: "true]" passes and leaves "]"
    // for the next scan, while "true" at the very end of the input fails.
    if (input_.substr(position_, word.size()) != word || !has(position_ + word.size())) return false;
    position_ += word.size();
    token_.type = type;
    return true;
}

// Strings without escapes are not copied.
bool JDParseState::scanString() {
    // A separate index leaves position_ on the opening quote, so errors inside the string are
    // placed there and decodeString() can still find the start.
    std::size_t index = position_ + 1;
    while (has(index)) {
        const unsigned char c = byteAt(index);
        if (c == '"') {
            token_.type = JDTokenType::String;
            token_.valueType = JDValueType::String;
            token_.string = input_.substr(position_ + 1, index - position_ - 1);
            token_.valueHash = stringHash(token_.string);
            position_ = index + 1;
            return true;
        }
        if (c < 0x20) {
            recordError(format(kControlInString, unsigned{c}));
            return false;
        }
        if (c == '\\') return decodeString(index);
        if (c < 0x80) {
            // The byte at index is already known to be plain, so the run is searched from the one
            // after it.
            index = plainRunEnd(index + 1);
            continue;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(input_.data());
        const JDUTF8::Sequence sequence = JDUTF8::validate(bytes + index, bytes + input_.size());
        // Bad UTF-8 is not judged here. decodeString() meets the same byte again and fails or
        // replaces it according to the options.
        if (sequence.result != JDUTF8::Result::Valid) return decodeString(index);
        index += sequence.length;
    }
    recordError(kInvalidString);
    return false;
}

// Continues a string from the first byte that needs decoding.
bool JDParseState::decodeString(std::size_t index) {
    // Reuses the buffer from its start, so the text of an earlier decoded string is gone from here
    // on.
    tokenLength_ = 0;
    // Takes over what the scan has already passed: in "ab\n" with the backslash at index, the two
    // bytes "ab".
    if (!appendToToken(input_.data() + position_ + 1, index - position_ - 1)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input_.data());
    while (has(index)) {
        const unsigned char c = byteAt(index);
        if (c == '"') {
            finishDecodedString(index);
            return true;
        }
        if (c < 0x20) {
            recordError(format(kControlInString, unsigned{c}));
            return false;
        }
        if (c == '\\') {
            if (!decodeEscape(index)) return false;
            continue;
        }
        if (c < 0x80) {
            const std::size_t end = plainRunEnd(index + 1);
            if (!appendToToken(input_.data() + index, end - index)) return false;
            index = end;
            continue;
        }
        const JDUTF8::Sequence sequence = JDUTF8::validate(bytes + index, bytes + input_.size());
        // A sequence cut off by the end of the input fails even with loose Unicode, as the closing
        // quote cannot follow any more.
        if (sequence.result == JDUTF8::Result::CutOff) {
            recordError(kUTF8CutOff);
            return false;
        }
        if (sequence.result == JDUTF8::Result::Valid) {
            if (!appendToToken(bytes + index, sequence.length)) return false;
        } else if (!appendReplacementOrFail(kIllegalUTF8)) {
            return false;
        }
        // Reached for valid and for replaced sequences alike: a bad sequence yields one
        // replacement character and is passed over by its own length.
        index += sequence.length;
    }
    recordError(kInvalidString);
    return false;
}

// Most string bytes are plain ASCII: they are passed over eight at a time,
// and on a little-endian machine the first byte to stop at is found in the
// eight at once.
std::size_t JDParseState::plainRunEnd(std::size_t index) const {
    // A load of eight bytes happens only when all eight lie within the input; the loop below takes
    // the rest one by one. memcpy allows any alignment.
    for (; index + sizeof(std::uint64_t) <= input_.size(); index += sizeof(std::uint64_t)) {
        std::uint64_t bytes;
        std::memcpy(&bytes, input_.data() + index, sizeof bytes);
        const std::uint64_t special = specialBytes(bytes);
        if (special == 0) continue;
        // The mark of byte k is bit 8k + 7, so a quote in byte 2 gives 23 trailing zeros, and 23 /
        // 8 is 2.
        if constexpr (std::endian::native == std::endian::little) return index + std::countr_zero(special) / 8;
        // On other byte orders the lowest mark is not the first byte in the text, so the loop
        // below finds the byte within these eight.
        break;
    }
    while (has(index) && !isSpecialByte(byteAt(index))) ++index;
    return index;
}

// end is the index of the closing quote.
void JDParseState::finishDecodedString(std::size_t end) {
    token_.type = JDTokenType::String;
    token_.valueType = JDValueType::String;
    // The view is made only now, at the closing quote, because an append may still move the
    // buffer.
    token_.string = std::string_view(reinterpret_cast<const char*>(tokenBuffer_.bytes()), tokenLength_);
    token_.valueHash = stringHash(token_.string);
    position_ = end + 1;
}

bool JDParseState::appendToToken(const void* bytes, std::size_t length) {
    if (tokenBuffer_.length() - tokenLength_ < length + kTokenBufferSlack) {
        // With a buffer of 4096 bytes holding 4000, adding 100 leaves 96 free where 116 are
        // needed. The larger of 4116 and 5120 is asked for, and the buffer rounds it up to 8192.
        // The minimum step keeps short appends from growing it each time.
        const std::size_t wanted = std::max(tokenLength_ + length + kTokenBufferSlack,
                                            tokenBuffer_.length() + kTokenBufferGrowth);
        if (!tokenBuffer_.resize(wanted)) {
            recordError(format(kUnableToResize, kSourceFileName, long{__LINE__}));
            return false;
        }
    }
    // bytes() must be read after the resize, which may have moved the storage.
    std::memcpy(tokenBuffer_.bytes() + tokenLength_, bytes, length);
    tokenLength_ += length;
    return true;
}

// The choice between strict and loose: strict records the message and fails, loose puts U+FFFD
// into the text and lets decoding go on.
bool JDParseState::appendReplacementOrFail(const char* message) {
    if (!(options_ & JDParseLooseUnicode)) {
        recordError(message);
        return false;
    }
    return appendToToken(kReplacementCharacter, kReplacementLength);
}

// index stands at the backslash and moves past the escape once it is decoded. An unknown letter
// fails with loose Unicode too.
bool JDParseState::decodeEscape(std::size_t& index) {
    if (!has(index + 1)) {
        recordError(kInvalidString);
        return false;
    }
    const char letter = input_[index + 1];
    const char* simple = nullptr;
    switch (letter) {
        case '"': simple = "\""; break;
        case '\\': simple = "\\"; break;
        case '/': simple = "/"; break;
        case 'b': simple = "\b"; break;
        case 'f': simple = "\f"; break;
        case 'n': simple = "\n"; break;
        case 'r': simple = "\r"; break;
        case 't': simple = "\t"; break;
        case 'u': return decodeUnicodeEscape(index);
        default: recordError(kInvalidEscape); return false;
    }
    if (!appendToToken(simple, 1)) return false;
    index += 2;
    return true;
}

// Reads four hex digits from the most significant down: "00e9" gives 0, 0, 14 and then 14 * 16 + 9
// = 233. A missing or bad digit is an error in loose mode as well.
bool JDParseState::readHexQuad(std::size_t index, std::uint32_t& unit) {
    unit = 0;
    for (std::size_t i = index; i < index + 4; ++i) {
        if (!has(i)) {
            recordError(kInvalidString);
            return false;
        }
        const int digit = hexDigitValue(byteAt(i));
        if (digit < 0) {
            recordError(format(kBadHexDigit, static_cast<int>(byteAt(i))));
            return false;
        }
        unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// Looks for the backslash and the "u" only; the digits are checked by readHexQuad().
bool JDParseState::isSecondEscapeAt(std::size_t index) const {
    return has(index + 1) && byteAt(index) == '\\' && byteAt(index + 1) == 'u';
}

// index is at the backslash of "\u"; moves past what was decoded. Loosely, a
// bad surrogate pair yields U+FFFD and what follows the first escape is read
// again as ordinary content.
bool JDParseState::decodeUnicodeEscape(std::size_t& index) {
    std::uint32_t unit = 0;
    if (!readHexQuad(index + 2, unit)) return false;
    // Moves past the first escape before the surrogate checks, so that a replacement stands for
    // this escape alone and decoding resumes behind it.
    index += 6;
    std::uint32_t codePoint = unit;
    if (isHighSurrogate(unit)) {
        if (!isSecondEscapeAt(index)) return appendReplacementOrFail(kMissingSecondEscape);
        std::uint32_t low = 0;
        if (!readHexQuad(index + 2, low)) return false;
        if (!isLowSurrogate(low)) return appendReplacementOrFail(kIllegalEscape);
        index += 6;
        // The constant is 0xD800 * 1024 + 0xDC00 - 0x10000, which takes off both surrogate bases
        // and adds the offset of the supplementary planes in one step. For D83D DE00: 55357 * 1024
        // + 56832 - 56613888 = 128512, which is U+1F600.
        codePoint = unit * 1024 + low - 56613888;
    }
    // Besides a low surrogate without a high one before it, this turns away U+0000 and the
    // noncharacters, even when written as a correct escape.
    if (codePoint == 0 || isLowSurrogate(codePoint) || JDUTF8::isNonCharacter(codePoint)) {
        return appendReplacementOrFail(kIllegalEscape);
    }
    unsigned char encoded[JDUTF8::kMaxLength];
    return appendToToken(encoded, JDUTF8::encode(codePoint, encoded));
}

// Checks the number's grammar and takes its kind from its form; the text is
// turned into the number only when the decoder needs it (convertNumber), so
// that a number the cache knows is never converted again.
bool JDParseState::scanNumber() {
    const std::size_t start = position_;
    std::size_t index = position_;
    const bool negative = byteAt(index) == '-';
    if (negative) ++index;
    auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (has(end) && isDigit(byteAt(end))) ++end;
        return end;
    };
    bool valid = has(index) && isDigit(byteAt(index));
    // A leading zero stands alone: "012" ends after the "0" and leaves "12" for the next scan.
    if (valid) index = byteAt(index) == '0' ? index + 1 : digitsFrom(index);
    bool isDouble = false;
    if (valid && has(index) && byteAt(index) == '.') {
        isDouble = true;
        const std::size_t end = digitsFrom(index + 1);
        // At least one digit must follow the point, so "1." and "1.e5" are invalid. The exponent
        // below follows the same rule after its optional sign.
        valid = end > index + 1;
        index = end;
    }
    if (valid && has(index) && (byteAt(index) == 'e' || byteAt(index) == 'E')) {
        isDouble = true;
        std::size_t digits = index + 1;
        if (has(digits) && (byteAt(digits) == '+' || byteAt(digits) == '-')) ++digits;
        const std::size_t end = digitsFrom(digits);
        valid = end > digits;
        index = end;
    }
    // The byte that ends a number must exist.
    if (!valid || !has(index)) {
        recordError(kInvalidNumber);
        return false;
    }
    const std::string_view text = input_.substr(start, index - start);
    token_.type = JDTokenType::Number;
    // "-0" becomes a double because an integer would lose the sign of the zero. Otherwise the form
    // decides, not the value: "1e2" is a double, "-5" a signed and "5" an unsigned integer.
    token_.valueType = isDouble || text == "-0" ? JDValueType::Double
                       : negative               ? JDValueType::LongLong
                                                : JDValueType::UnsignedLongLong;
    token_.string = text;
    token_.valueHash = numberHash(text, token_.valueType);
    position_ = index;
    return true;
}

// Errors are placed at the number, where the scanner met it.
bool JDParseState::convertNumber() {
    // Needs the number token still in place, with token_.string viewing the input: position_
    // already lies behind the number, so its index is worked out from the two pointers.
    const std::string_view text = token_.string;
    const std::size_t at = static_cast<std::size_t>(token_.string.data() - input_.data());
    auto fail = [&](std::string message) {
        recordErrorAt(std::move(message), at);
        recordErrorAt(kInvalidNumber, at);
        return false;
    };
    if (token_.valueType == JDValueType::Double) {
        // The scanner has checked the grammar: a number in range reads
        // exactly without the C library, which also needs the C locale.
        double value = 0;
        const auto [last, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Both checks are needed, since from_chars also reports success when it stops before the
        // end of the text.
        if (status == std::errc() && last == text.data() + text.size()) {
            token_.doubleValue = value;
            return true;
        }
        // Out of range: the C library tells underflow from overflow. It also
        // reports a subnormal result as out of range; a finite non-zero
        // result is a value all the same.
        const std::string terminated(text);
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would be taken for a new error.
        errno = 0;
        value = std::strtod(terminated.c_str(), &end);
        // "1e400" comes back infinite and is an overflow, "1e-400" comes back as 0 and is an
        // underflow.
        if (errno == ERANGE && (value == 0.0 || std::isinf(value))) {
            return fail(format(kNotADouble, terminated, value == 0.0 ? "underflow" : "overflow"));
        }
        // In a C locale with another decimal sign, strtod stops at the point; this check reports
        // that instead of keeping the shortened value.
        if (end != terminated.c_str() + terminated.size()) return fail(kNotAllConsumed);
        token_.doubleValue = value;
        return true;
    }
    bool outOfRange = false;
    if (token_.valueType == JDValueType::LongLong) {
        // -9223372036854775808 still fits; one less is out of range and gets the message with the
        // minimum.
        if (convertInteger(text, token_.longLongValue, outOfRange)) return true;
        return fail(outOfRange ? format(kBelowMinimum, std::string(text), LLONG_MIN) : std::string(kInvalidNumber));
    }
    // Numbers without a minus sign arrive here, which doubles the range above zero:
    // 18446744073709551615 fits, one more is out of range.
    if (convertInteger(text, token_.unsignedLongLongValue, outOfRange)) return true;
    return fail(outOfRange ? format(kAboveMaximum, std::string(text), ULLONG_MAX) : std::string(kInvalidNumber));
}

}  // namespace velora::formats::json
