/*
 * Reads JSON text by recursive descent: readValue() picks a reader from the next byte, and the
 * array and object readers call it again for their contents. The readers share input_ and the
 * position c_, which only moves forward during a parse. A reader that fails returns false with at
 * least one error added, and enclosing arrays and objects add their own on the way out, so the
 * trace runs from the exact fault to the wider context. peek() does not check for the end, so
 * atEnd() has to be ruled out before it.
 */
#include "formats/json/StdJsonParser.h"

#include <optional>

#include "formats/json/JDUTF8.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {

const char* const kInputWasNil = "Input was 'nil'";
const char* const kGarbageAfterJSON = "Garbage after JSON";
const char* const kValidFragment = "Valid fragment, but not JSON";
const char* const kUnexpectedEndOfString = "Unexpected end of string";
const char* const kLeadingPlus = "Leading + disallowed in number";
const char* const kUnrecognisedLeadingCharacter = "Unrecognised leading character";
const char* const kExpectedTrue = "Expected 'true'";
const char* const kExpectedFalse = "Expected 'false'";
const char* const kExpectedNull = "Expected 'null'";
const char* const kExpectedValueInArray = "Expected value while parsing array";
const char* const kTrailingCommaInArray = "Trailing comma disallowed in array";
const char* const kEndInArray = "End of input while parsing array";
const char* const kObjectKeyExpected = "Object key string expected";
const char* const kExpectedColon = "Expected ':' separating key and value";
const char* const kObjectValueExpected = "Object value expected for key: %@";
const char* const kTrailingCommaInObject = "Trailing comma disallowed in object";
const char* const kEndInObject = "End of input while parsing object";
const char* const kUnescapedControl = "Unescaped control character '0x%x'";
const char* const kEndInString = "Unexpected EOF while parsing string";
const char* const kIllegalEscapeLetter = "Illegal escape sequence '0x%x'";
const char* const kBrokenUnicode = "Broken unicode character";
const char* const kMissingHexDigit = "Missing hex digit in quad";
const char* const kMissingHexQuad = "Missing hex quad";
const char* const kMissingLowSurrogate = "Missing low character in surrogate pair";
const char* const kInvalidLowSurrogate = "Invalid low surrogate char";
const char* const kInvalidHighSurrogate = "Invalid high character in surrogate pair";
const char* const kLeadingZero = "Leading 0 disallowed in number";
const char* const kNoDigitsAfterMinus = "No digits after initial minus";
const char* const kNoDigitsAfterPoint = "No digits after decimal point";
const char* const kNoDigitsAfterExponent = "No digits after exponent";
const char* const kFailedDecimal = "Failed creating decimal instance";

// What the C library counts as space in the C locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a byte that is no hex digit; readHexQuad() uses the same -1 for the end of the
// input.
int hexValueOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes that a string copies as they are.
bool isOrdinaryStringByte(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 32; }

// The digits as a signed 64-bit magnitude; false when they do not fit.
bool accumulate(std::string_view digits, std::int64_t& result) {
    std::int64_t value = 0;
    for (char c : digits) {
        // 9223372036854775807 still fits, while 9223372036854775808 overflows when its last 8 is
        // added; result is then left untouched.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value)) return false;
    }
    result = value;
    return true;
}

}  // namespace

Value StdJsonParser::objectWithString(const Value& text) {
    clearErrorTrace();
    // Anything but a text is no input at all.
    if (!text.isString()) {
        addErrorWithCode(EINPUT, kInputWasNil);
        return {};
    }
    // A read that failed inside a container returned without leaving its levels, so the count has
    // to start again here.
    depth_ = 0;
    input_ = text.string();
    c_ = 0;
    Value value;
    bool read = readValue(value);
    if (read) {
        skipWhiteSpace();
        if (!atEnd()) {
            addErrorWithCode(ETRAILGARBAGE, kGarbageAfterJSON);
            read = false;
        } else if (!value.isArray() && !value.isDict()) {
            // A lone 42 or null is well formed but refused. The test comes after the one for the
            // end, so 42 x is reported as trailing garbage instead.
            addErrorWithCode(EFRAGMENT, kValidFragment);
            read = false;
        }
    }
    // input_ is only a view of the text, so it is emptied rather than left pointing at characters
    // that may be gone after the call.
    input_ = {};
    return read ? value : Value();
}

Value StdJsonParser::objectWithString(const Value& text, ErrorRef* error) {
    Value value = objectWithString(text);
    // After a success error keeps whatever it held before.
    if (value.isNil() && error) *error = newestError();
    return value;
}

Value StdJsonParser::JSONValue(const Value& text) { return StdJsonParser().objectWithString(text); }

void StdJsonParser::skipWhiteSpace() {
    while (!atEnd() && isSpace(peek())) ++c_;
}

bool StdJsonParser::readValue(Value& value) {
    skipWhiteSpace();
    // Met for an empty or blank text, and when the input stops right after a key's colon.
    if (atEnd()) {
        addErrorWithCode(EEOF, kUnexpectedEndOfString);
        return false;
    }
    const char next = peek();
    switch (next) {
        case '{': return readObject(value);
        case '[': return readArray(value);
        case '"': {
            // Steps over the opening quote, since readString() starts at the first byte of the
            // contents.
            ++c_;
            std::string text;
            if (!readString(text)) return false;
            value = Value(std::move(text));
            return true;
        }
        case 't': return readLiteral("true", Value(true), kExpectedTrue, value);
        case 'f': return readLiteral("false", Value(false), kExpectedFalse, value);
        // Success is told by the returned bool, so a null read here cannot be taken for a failure.
        case 'n': return readLiteral("null", Value::null(), kExpectedNull, value);
        case '+': addErrorWithCode(EPARSENUM, kLeadingPlus); return false;
        default: break;
    }
    if (next == '-' || isDecimalDigit(next)) return readNumber(value);
    addErrorWithCode(EPARSE, kUnrecognisedLeadingCharacter);
    return false;
}

bool StdJsonParser::readLiteral(std::string_view word, Value literal, const char* failure, Value& value) {
    // substr() stops at the end of the input, so a cut-off word such as tru simply compares
    // unequal. What follows the word is not looked at: [truefalse] reads as two elements.
    if (input_.substr(c_, word.size()) != word) {
        addErrorWithCode(EPARSE, failure);
        return false;
    }
    c_ += word.size();
    value = std::move(literal);
    return true;
}

// Takes at most one comma and fails only when the closing bracket comes next after it. In [1 2]
// there is no comma and reading goes on; [1,] fails here; in [1,,2] the second comma is left for
// readValue(), which rejects it as a leading character. The end of the input returns true, so that
// the caller's loop reports it.
bool StdJsonParser::consumeCommaBefore(char closing, const char* trailingCommaMessage) {
    skipWhiteSpace();
    if (atEnd() || peek() != ',') return true;
    ++c_;
    skipWhiteSpace();
    if (!atEnd() && peek() == closing) {
        addErrorWithCode(ETRAILCOMMA, trailingCommaMessage);
        return false;
    }
    return true;
}

bool StdJsonParser::readArray(Value& value) {
    ++c_;
    // The level is entered before any element is read, so a limit above 0 also bounds the
    // recursion through readValue().
    if (!enterLevel()) return false;
    auto array = std::make_shared<Array>();
    if (!readElements(*array)) return false;
    leaveLevel();
    // Set only once the whole array is read; a failure leaves value as it was.
    value = Value(std::move(array));
    return true;
}

// Elements need not be separated by commas.
bool StdJsonParser::readElements(Array& array) {
    while (!atEnd()) {
        skipWhiteSpace();
        // The white space may have run up to the end, and the peek() below needs a byte.
        if (atEnd()) break;
        if (peek() == ']') {
            ++c_;
            return true;
        }
        Value element;
        if (!readValue(element)) {
            // Comes on top of the element's own error: [tru] gives "Expected 'true'" first and
            // this one second, as the newest.
            addErrorWithCode(EPARSE, kExpectedValueInArray);
            return false;
        }
        array.push(std::move(element));
        if (!consumeCommaBefore(']', kTrailingCommaInArray)) return false;
    }
    addErrorWithCode(EEOF, kEndInArray);
    return false;
}

bool StdJsonParser::readObject(Value& value) {
    ++c_;
    if (!enterLevel()) return false;
    auto dict = std::make_shared<Dict>();
    if (!readMembers(*dict)) return false;
    leaveLevel();
    value = Value(std::move(dict));
    return true;
}

// Members need not be separated by commas; a repeated key replaces the value.
bool StdJsonParser::readMembers(Dict& dict) {
    while (!atEnd()) {
        skipWhiteSpace();
        if (atEnd()) break;
        if (peek() == '}') {
            ++c_;
            return true;
        }
        std::string key;
        if (!readKey(key)) return false;
        skipWhiteSpace();
        if (atEnd() || peek() != ':') {
            addErrorWithCode(EPARSE, kExpectedColon);
            return false;
        }
        ++c_;
        Value member;
        if (!readValue(member)) {
            addErrorWithCode(EPARSE, format(kObjectValueExpected, key));
            return false;
        }
        // The key is moved only now, because the error text above still needs it.
        dict.set(std::move(key), std::move(member));
        if (!consumeCommaBefore('}', kTrailingCommaInObject)) return false;
    }
    addErrorWithCode(EEOF, kEndInObject);
    return false;
}

bool StdJsonParser::readKey(std::string& key) {
    // Peeks without a check of its own; readMembers() has already ruled out the end.
    bool read = peek() == '"';
    if (read) {
        ++c_;
        read = readString(key);
    }
    // Covers a key that is not quoted, as in {a:1}, and one that goes wrong inside the quotes,
    // where the string's own error comes before this one.
    if (!read) addErrorWithCode(EPARSE, kObjectKeyExpected);
    return read;
}

// Expects c_ just past the opening quote and text empty, and leaves c_ just past the closing
// quote. A string without escapes is copied in one go; the loop further down builds the others
// piece by piece.
bool StdJsonParser::readString(std::string& text) {
    const std::size_t quote = input_.find('"', c_);
    // An empty string has its quote at c_ itself and is left to the loop, which returns at once.
    // The quote found may be an escaped one, as in a\"b, but then the run before it holds the
    // backslash and does not count as plain.
    if (quote != std::string_view::npos && quote > c_) {
        const std::string_view run = input_.substr(c_, quote - c_);
        bool plain = true;
        // Bytes from 0x80 up, the parts of longer UTF-8 characters, pass this test whether char is
        // signed or not.
        for (char c : run) plain = plain && c != '\\' && !(c >= 1 && c <= 31);
        if (plain) {
            text.assign(run);
            c_ = quote + 1;
            return true;
        }
    }
    while (!atEnd()) {
        const auto byte = static_cast<unsigned char>(peek());
        if (byte == '"') {
            ++c_;
            return true;
        }
        if (byte == '\\') {
            ++c_;
            if (!readEscape(text)) return false;
            continue;
        }
        if (byte < 32) {
            addErrorWithCode(ECTRL, format(kUnescapedControl, unsigned{byte}));
            return false;
        }
        // The byte at c_ has passed the tests above, so the run holds at least one byte and the
        // outer loop always advances.
        const std::size_t start = c_;
        while (!atEnd() && isOrdinaryStringByte(peek())) ++c_;
        text.append(input_.substr(start, c_ - start));
    }
    addErrorWithCode(EEOF, kEndInString);
    return false;
}

bool StdJsonParser::readEscape(std::string& text) {
    if (atEnd()) {
        addErrorWithCode(EEOF, kEndInString);
        return false;
    }
    // The letter is consumed before it is judged, so readUnicodeEscape() starts at the first hex
    // digit.
    const char letter = input_[c_++];
    switch (letter) {
        case '"':
        case '\\':
        case '/': text += letter; return true;
        case 'b': text += '\b'; return true;
        case 'f': text += '\f'; return true;
        case 'n': text += '\n'; return true;
        case 'r': text += '\r'; return true;
        case 't': text += '\t'; return true;
        case 'u':
            if (readUnicodeEscape(text)) return true;
            // Added after the more exact errors: a missing hex digit leaves three in the trace,
            // for the digit, the quad and the character.
            addErrorWithCode(EUNICODE, kBrokenUnicode);
            return false;
        default:
            // The cast to unsigned char makes a byte such as 0xC3 print as c3; a signed char would
            // be sign-extended first.
            addErrorWithCode(EESCAPE, format(kIllegalEscapeLetter, unsigned{static_cast<unsigned char>(letter)}));
            return false;
    }
}

bool StdJsonParser::readUnicodeEscape(std::string& text) {
    unsigned unit = 0;
    if (!readHexQuad(unit)) return false;
    // A low surrogate means nothing without a high one before it. With it refused here, and a high
    // one accepted only as part of a pair, no lone surrogate reaches the text.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        addErrorWithCode(EUNICODE, kInvalidHighSurrogate);
        return false;
    }
    std::uint32_t codePoint = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (input_.substr(c_, 2) != "\\u") {
            addErrorWithCode(EUNICODE, kMissingLowSurrogate);
            return false;
        }
        c_ += 2;
        unsigned low = 0;
        if (!readHexQuad(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) {
            addErrorWithCode(EUNICODE, kInvalidLowSurrogate);
            return false;
        }
        codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    JDUTF8::append(text, codePoint);
    return true;
}

bool StdJsonParser::readHexQuad(unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = atEnd() ? -1 : hexValueOf(peek());
        if (digit < 0) {
            addErrorWithCode(EUNICODE, kMissingHexDigit);
            addErrorWithCode(EUNICODE, kMissingHexQuad);
            return false;
        }
        // The first digit is the highest: 00e9 runs through 0, 0, 14 and 14 * 16 + 9 = 233.
        unit = unit * 16 + static_cast<unsigned>(digit);
        ++c_;
    }
    return true;
}

// Takes one digit or more; the integer part, the fraction and the exponent differ only in the
// message for having none.
bool StdJsonParser::readDigits(const char* noDigitsMessage) {
    if (atEnd() || !isDecimalDigit(peek())) {
        addErrorWithCode(EPARSENUM, noDigitsMessage);
        return false;
    }
    while (!atEnd() && isDecimalDigit(peek())) ++c_;
    return true;
}

bool StdJsonParser::readNumber(Value& value) {
    const std::size_t start = c_;
    const bool negative = peek() == '-';
    if (negative) ++c_;
    const std::size_t digitsStart = c_;
    // A leading 0 has to stand alone in the integer part: 0, -0 and 0.5 pass, 01 fails.
    if (!atEnd() && peek() == '0') {
        ++c_;
        if (!atEnd() && isDecimalDigit(peek())) {
            addErrorWithCode(EPARSENUM, kLeadingZero);
            return false;
        }
    } else if (!readDigits(kNoDigitsAfterMinus)) {
        // Happens only after a minus; without one, readValue() has already seen a digit.
        return false;
    }
    const std::string_view digits = input_.substr(digitsStart, c_ - digitsStart);
    bool integral = true;
    if (!atEnd() && peek() == '.') {
        ++c_;
        integral = false;
        if (!readDigits(kNoDigitsAfterPoint)) return false;
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        ++c_;
        integral = false;
        if (!atEnd() && (peek() == '+' || peek() == '-')) ++c_;
        if (!readDigits(kNoDigitsAfterExponent)) return false;
    }
    std::int64_t integer = 0;
    // Only the magnitude is tested, so -9223372036854775808 does not fit although a signed 64-bit
    // integer could hold it; it takes the Decimal path below, as do 1.0 and 1e3.
    if (integral && accumulate(digits, integer)) {
        value = Value(negative ? -integer : integer);
        return true;
    }
    // Takes the span from start, so the sign, the fraction and the exponent are included, unlike
    // in digits.
    const std::optional<Decimal> decimal = Decimal::fromString(input_.substr(start, c_ - start));
    if (!decimal) {
        addErrorWithCode(EPARSENUM, kFailedDecimal);
        return false;
    }
    value = Value(*decimal);
    return true;
}

}  // namespace velora::formats::json
