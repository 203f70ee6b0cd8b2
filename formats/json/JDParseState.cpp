#include "formats/json/JDParseState.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "formats/json/JDUTF8.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"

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
const char* const kReplacementCharacter = "\xEF\xBF\xBD";

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

template <class Integer>
bool convertInteger(const std::string& text, Integer& value, bool& outOfRange) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    outOfRange = ec == std::errc::result_out_of_range;
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void JDParseState::begin(std::string_view input) {
    input_ = input;
    position_ = 0;
    lineNumber_ = 1;
    error_ = nullptr;
    token_ = JDParseToken();
}

void JDParseState::end() {
    input_ = {};
    token_ = JDParseToken();
    tokenBuffer_.clear();
    error_ = nullptr;
}

void JDParseState::recordError(std::string message) {
    if (error_) return;
    auto info = Dict::make({{Error::kLocalizedDescriptionKey, Value(std::move(message))},
                            {kAtIndexKey, Value(std::uint64_t{position_})},
                            {kLineNumberKey, Value(std::uint64_t{lineNumber_})}});
    error_ = std::make_shared<Error>(kErrorDomain, -1, info);
}

// 0 when no line ends at the index; CR LF is one line end.
std::size_t JDParseState::lineEndLength(std::size_t index) const {
    const unsigned char c = byteAt(index);
    if (c == '\n') return 1;
    if (c == '\r') return has(index + 1) && byteAt(index + 1) == '\n' ? 2 : 1;
    if (!(options_ & JDParseUnicodeNewlines)) return 0;
    if (c == 0xC2 && has(index + 1) && byteAt(index + 1) == 0x85) return 2;
    if (c == 0xE2 && has(index + 2) && byteAt(index + 1) == 0x80 &&
        (byteAt(index + 2) == 0xA8 || byteAt(index + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

void JDParseState::skipWhiteSpace() {
    while (!atEnd()) {
        const unsigned char c = byteAt(position_);
        if (c == ' ' || c == '\t') {
            ++position_;
        } else if (std::size_t length = lineEndLength(position_)) {
            position_ += length;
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

bool JDParseState::nextToken() {
    skipWhiteSpace();
    const std::size_t start = position_;
    token_.valueType = JDValueType::None;
    if (atEnd()) return failToken();
    bool scanned = true;
    switch (byteAt(position_)) {
        case '{': token_.type = JDTokenType::ObjectBegin; ++position_; break;
        case '}': token_.type = JDTokenType::ObjectEnd; ++position_; break;
        case '[': token_.type = JDTokenType::ArrayBegin; ++position_; break;
        case ']': token_.type = JDTokenType::ArrayEnd; ++position_; break;
        case ':': token_.type = JDTokenType::Separator; ++position_; break;
        case ',': token_.type = JDTokenType::Comma; ++position_; break;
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
    token_.bytes = input_.substr(start, position_ - start);
    return true;
}

// A literal needs one more byte after it in the input.
bool JDParseState::scanLiteral(std::string_view word, JDTokenType type) {
    if (input_.substr(position_, word.size()) != word || !has(position_ + word.size())) return false;
    position_ += word.size();
    token_.type = type;
    return true;
}

bool JDParseState::scanString() {
    std::size_t index = position_ + 1;
    while (has(index)) {
        const unsigned char c = byteAt(index);
        if (c == '"') {
            token_.type = JDTokenType::String;
            token_.valueType = JDValueType::String;
            token_.string = input_.substr(position_ + 1, index - position_ - 1);
            position_ = index + 1;
            return true;
        }
        if (c < 0x20) {
            recordError(format(kControlInString, unsigned{c}));
            return false;
        }
        if (c == '\\') return decodeString(index);
        if (c < 0x80) {
            ++index;
            continue;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(input_.data());
        const JDUTF8::Sequence sequence = JDUTF8::validate(bytes + index, bytes + input_.size());
        if (sequence.result != JDUTF8::Result::Valid) return decodeString(index);
        index += sequence.length;
    }
    recordError(kInvalidString);
    return false;
}

// Continues a string from the first byte that needs decoding.
bool JDParseState::decodeString(std::size_t index) {
    tokenBuffer_.assign(input_.substr(position_ + 1, index - position_ - 1));
    const auto* bytes = reinterpret_cast<const unsigned char*>(input_.data());
    while (has(index)) {
        const unsigned char c = byteAt(index);
        if (c == '"') {
            token_.type = JDTokenType::String;
            token_.valueType = JDValueType::String;
            token_.string = tokenBuffer_;
            position_ = index + 1;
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
            tokenBuffer_ += static_cast<char>(c);
            ++index;
            continue;
        }
        const JDUTF8::Sequence sequence = JDUTF8::validate(bytes + index, bytes + input_.size());
        if (sequence.result == JDUTF8::Result::CutOff) {
            recordError(kUTF8CutOff);
            return false;
        }
        if (sequence.result == JDUTF8::Result::Valid) {
            tokenBuffer_.append(input_.substr(index, sequence.length));
        } else if (!appendReplacementOrFail(kIllegalUTF8)) {
            return false;
        }
        index += sequence.length;
    }
    recordError(kInvalidString);
    return false;
}

bool JDParseState::appendReplacementOrFail(const char* message) {
    if (!(options_ & JDParseLooseUnicode)) {
        recordError(message);
        return false;
    }
    tokenBuffer_ += kReplacementCharacter;
    return true;
}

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
    tokenBuffer_ += simple;
    index += 2;
    return true;
}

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

bool JDParseState::isSecondEscapeAt(std::size_t index) const {
    return has(index + 1) && byteAt(index) == '\\' && byteAt(index + 1) == 'u';
}

// index is at the backslash of "\u"; moves past what was decoded. Loosely, a
// bad surrogate pair yields U+FFFD and what follows the first escape is read
// again as ordinary content.
bool JDParseState::decodeUnicodeEscape(std::size_t& index) {
    std::uint32_t unit = 0;
    if (!readHexQuad(index + 2, unit)) return false;
    index += 6;
    std::uint32_t codePoint = unit;
    if (isHighSurrogate(unit)) {
        if (!isSecondEscapeAt(index)) return appendReplacementOrFail(kMissingSecondEscape);
        std::uint32_t low = 0;
        if (!readHexQuad(index + 2, low)) return false;
        if (!isLowSurrogate(low)) return appendReplacementOrFail(kIllegalEscape);
        index += 6;
        codePoint = unit * 1024 + low - 56613888;
    }
    if (codePoint == 0 || isLowSurrogate(codePoint) || JDUTF8::isNonCharacter(codePoint)) {
        return appendReplacementOrFail(kIllegalEscape);
    }
    JDUTF8::append(tokenBuffer_, codePoint);
    return true;
}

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
    if (valid) index = byteAt(index) == '0' ? index + 1 : digitsFrom(index);
    bool isDouble = false;
    if (valid && has(index) && byteAt(index) == '.') {
        isDouble = true;
        const std::size_t end = digitsFrom(index + 1);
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
    const std::string text(input_.substr(start, index - start));
    if (!convertNumber(text, isDouble || text == "-0", negative)) {
        recordError(kInvalidNumber);
        return false;
    }
    position_ = index;
    token_.type = JDTokenType::Number;
    return true;
}

bool JDParseState::convertNumber(const std::string& text, bool isDouble, bool negative) {
    if (isDouble) {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        if (errno == ERANGE) {
            recordError(format(kNotADouble, text, value == 0.0 ? "underflow" : "overflow"));
            return false;
        }
        if (end != text.c_str() + text.size()) {
            recordError(kNotAllConsumed);
            return false;
        }
        token_.valueType = JDValueType::Double;
        token_.doubleValue = value;
        return true;
    }
    bool outOfRange = false;
    if (negative) {
        const bool converted = convertInteger(text, token_.longLongValue, outOfRange);
        if (outOfRange) recordError(format(kBelowMinimum, text, LLONG_MIN));
        token_.valueType = JDValueType::LongLong;
        return converted;
    }
    const bool converted = convertInteger(text, token_.unsignedLongLongValue, outOfRange);
    if (outOfRange) recordError(format(kAboveMaximum, text, ULLONG_MAX));
    token_.valueType = JDValueType::UnsignedLongLong;
    return converted;
}
