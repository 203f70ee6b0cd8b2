/*
 * Implements a value that holds one of several types: checked access, conversion between numbers
 * and text, printing, copying and equality. Accessors return an empty result for another type
 * instead of failing. The integer and bool readings fall back on longLongValue() and take a type
 * directly where that would lose range or a fraction. stringValue() and describe() hand over to
 * each other, one writing text and numbers and the other the rest, so a type that neither handles
 * itself would recurse without end.
 */
#include "platform/foundation/Value.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"

namespace velora::platform {

std::string Object::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Object: %p>", static_cast<const void*>(this));
    return text;
}

namespace {

// string() and data() return references, so a mismatch needs an object that outlives the call.
const std::string kEmptyString;
const Bytes kEmptyBytes;

// The leading part of a text that the C rules read as an integer: blanks, an
// optional sign, digits. Returns false when there are no digits.
bool readLeadingInteger(std::string_view text, bool& negative, std::string_view& digits) {
    // The digits are a view into the text and good only as long as it is: "  -12ab" gives a minus
    // and "12".
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    digits = text.substr(start, i - start);
    return !digits.empty();
}

// Saturates at the range of int64 like strtoll.
std::int64_t parseInt64(std::string_view text) {
    bool negative;
    std::string_view digits;
    if (!readLeadingInteger(text, negative, digits)) return 0;
    std::uint64_t magnitude = 0;
    // The negative side reaches one further: 9223372036854775808 fits only with a minus.
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    for (char c : digits) {
        unsigned d = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so the magnitude cannot overflow. After 922337203685477580 a
        // positive number may take a 7, as (limit - 7) / 10 is that same number; an 8 gives
        // 922337203685477579 and saturates.
        if (magnitude > (limit - d) / 10) return negative ? INT64_MIN : INT64_MAX;
        magnitude = magnitude * 10 + d;
    }
    // Negated while unsigned, because the magnitude of INT64_MIN has no positive int64.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

double parseDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // from_chars skips no blanks and takes no plus sign, so both are read here.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double result = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), result,
                                     std::chars_format::general);
    if (end == text.data() + i) return 0;
    if (ec == std::errc::result_out_of_range) {
        result = std::isinf(result) || result > 1 ? HUGE_VAL : 0.0;
    }
    return negative ? -result : result;
}

bool parseBool(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    char c = text[i];
    // The first character after blanks, a sign and zeros decides alone: "007" and "yes" are true,
    // "0.5" is false because the dot comes first.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string formatDouble(double d) {
    char text[40];
    // Sixteen significant digits hide the rounding of sums, so 0.1 + 0.2 prints as 0.3; two
    // doubles that differ only beyond them share one text.
    std::snprintf(text, sizeof text, "%.16g", d);
    return text;
}

bool needsQuotes(const std::string& s) {
    if (s.empty()) return true;
    for (unsigned char c : s) {
        // Bytes from 0x80 up belong to UTF-8 characters beyond ASCII and need no quotes; a space
        // or a hyphen does.
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) return true;
    }
    return false;
}

std::string inQuotes(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

// A null pointer leaves the value nil. The constructors for references do the same, so a value of
// type Array, Dict or Object can be dereferenced unchecked, as describe() does.
Value::Value(const char* s) {
    if (s) v_ = std::string(s);
}
Value::Value(ArrayRef a) {
    if (a) v_ = std::move(a);
}
Value::Value(DictRef d) {
    if (d) v_ = std::move(d);
}
Value::Value(ObjectRef o) {
    if (o) v_ = std::move(o);
}

Value Value::null() {
    Value v;
    v.v_ = NullMarker{};
    return v;
}

bool Value::isNumber() const {
    Type t = type();
    return t == Type::Bool || t == Type::Int || t == Type::UInt || t == Type::Double || t == Type::Decimal;
}

ArrayRef Value::array() const {
    auto p = std::get_if<ArrayRef>(&v_);
    return p ? *p : nullptr;
}
DictRef Value::dict() const {
    auto p = std::get_if<DictRef>(&v_);
    return p ? *p : nullptr;
}
ObjectRef Value::object() const {
    auto p = std::get_if<ObjectRef>(&v_);
    return p ? *p : nullptr;
}
const std::string& Value::string() const {
    auto p = std::get_if<std::string>(&v_);
    return p ? *p : kEmptyString;
}
const Bytes& Value::data() const {
    auto p = std::get_if<Bytes>(&v_);
    return p ? *p : kEmptyBytes;
}
Bytes Value::takeData() {
    auto p = std::get_if<Bytes>(&v_);
    // Moves the bytes out and leaves an empty data value, not nil.
    return p ? std::exchange(*p, Bytes()) : Bytes();
}
Date Value::date() const {
    auto p = std::get_if<Date>(&v_);
    return p ? *p : Date{};
}

Value Value::operator[](std::string_view key) const {
    auto d = dict();
    return d ? d->get(key) : Value();
}
Value Value::operator[](std::size_t index) const {
    auto a = array();
    return a ? a->get(index) : Value();
}

std::int64_t Value::longLongValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Int: return std::get<std::int64_t>(v_);
        // Wraps above INT64_MAX: 18446744073709551615 becomes -1.
        case Type::UInt: return static_cast<std::int64_t>(std::get<std::uint64_t>(v_));
        case Type::Double: {
            double d = std::get<double>(v_);
            // Converting NaN or a double outside the range is undefined in C++, so these are
            // caught first; the bounds are 2 to the 63rd power. Within them the fraction is cut
            // off: -2.7 gives -2.
            if (std::isnan(d)) return 0;
            if (d >= 9.2233720368547758e18) return INT64_MAX;
            if (d <= -9.2233720368547758e18) return INT64_MIN;
            return static_cast<std::int64_t>(d);
        }
        case Type::Decimal: return std::get<Decimal>(v_).toInt64();
        case Type::String: return parseInt64(std::get<std::string>(v_));
        default: return 0;
    }
}

int Value::intValue() const {
    if (type() == Type::String) {
        std::int64_t v = parseInt64(std::get<std::string>(v_));
        // Text stops at the int range, while numbers below keep only their low bits: the text
        // "4294967297" gives 2147483647, the integer 4294967297 gives 1.
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    return static_cast<int>(longLongValue());
}

std::uint64_t Value::unsignedLongLongValue() const {
    if (type() == Type::UInt) return std::get<std::uint64_t>(v_);
    if (type() == Type::Decimal) return std::get<Decimal>(v_).toUInt64();
    // A negative number wraps, so -1 gives 18446744073709551615; text and doubles above INT64_MAX
    // have already been held at it.
    return static_cast<std::uint64_t>(longLongValue());
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Double: return std::get<double>(v_);
        case Type::UInt: return static_cast<double>(std::get<std::uint64_t>(v_));
        case Type::Decimal: return std::get<Decimal>(v_).toDouble();
        case Type::String: return parseDouble(std::get<std::string>(v_));
        default: return static_cast<double>(longLongValue());
    }
}

float Value::floatValue() const { return static_cast<float>(doubleValue()); }

bool Value::boolValue() const {
    switch (type()) {
        case Type::String: return parseBool(std::get<std::string>(v_));
        // Tested in its own type: through longLongValue() 0.5 would be cut to 0 and read as false.
        case Type::Double: return std::get<double>(v_) != 0;
        case Type::UInt: return std::get<std::uint64_t>(v_) != 0;
        case Type::Decimal: return !std::get<Decimal>(v_).isZero();
        default: return longLongValue() != 0;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::String: return std::get<std::string>(v_);
        case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
        case Type::Int: return std::to_string(std::get<std::int64_t>(v_));
        case Type::UInt: return std::to_string(std::get<std::uint64_t>(v_));
        case Type::Double: return formatDouble(std::get<double>(v_));
        case Type::Decimal: return std::get<Decimal>(v_).toString();
        default: return description();
    }
}

std::string Value::description() const { return describe(0); }

std::string Value::describe(int indent) const {
    const std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(indent + 1) * 4, ' ');
    // Text is quoted only inside a container; a text described by itself comes out bare.
    auto element = [&](const Value& v) {
        return v.isString() && needsQuotes(v.string()) ? inQuotes(v.string()) : v.describe(indent + 1);
    };
    switch (type()) {
        case Type::Nil: return "(null)";
        case Type::Null: return "<null>";
        case Type::Data: {
            static const char* hex = "0123456789abcdef";
            std::string out = "<";
            const Bytes& b = std::get<Bytes>(v_);
            for (std::size_t i = 0; i < b.size(); ++i) {
                // Bytes stand in groups of four: 1 to 5 print as "<01020304 05>".
                if (i && i % 4 == 0) out += ' ';
                out += hex[b[i] >> 4];
                out += hex[b[i] & 15];
            }
            return out + ">";
        }
        case Type::Date: {
            // Rounded down, not toward zero, so half a second before 1970 prints as 23:59:59 of
            // the day before.
            std::time_t t = static_cast<std::time_t>(std::floor(std::get<Date>(v_).secondsSince1970));
            std::tm tm{};
            gmtime_r(&t, &tm);
            char text[40];
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
            return text;
        }
        case Type::Array: {
            const auto& a = *std::get<ArrayRef>(v_);
            if (a.empty()) return "(\n" + pad + ")";
            std::string out = "(\n";
            for (std::size_t i = 0; i < a.size(); ++i) {
                out += inner + element(a.at(i)) + (i + 1 < a.size() ? ",\n" : "\n");
            }
            return out + pad + ")";
        }
        case Type::Dict: {
            const auto& d = *std::get<DictRef>(v_);
            std::string out = "{\n";
            for (const auto& [key, value] : d) {
                out += inner + (needsQuotes(key) ? inQuotes(key) : key) + " = " + element(value) + ";\n";
            }
            return out + pad + "}";
        }
        case Type::Object: return std::get<ObjectRef>(v_)->description();
        default: return stringValue();
    }
}

// A number other than a double, exactly.
Decimal Value::exactNumber() const {
    switch (type()) {
        case Type::Decimal: return std::get<Decimal>(v_);
        // longLongValue() would turn a number above INT64_MAX negative.
        case Type::UInt: return Decimal(std::get<std::uint64_t>(v_));
        default: return Decimal(longLongValue());
    }
}

Value Value::deepCopy() const {
    if (auto a = array()) return Value(a->deepCopy());
    if (auto d = dict()) return Value(d->deepCopy());
    // An object is not copied: the new value refers to the same one.
    return *this;
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // As doubles, large integers lose their last digits: the integer 9007199254740993 equals
        // the double 9007199254740992.
        if (type() == Type::Double || other.type() == Type::Double) return doubleValue() == other.doubleValue();
        if (type() == Type::Decimal || other.type() == Type::Decimal) return exactNumber() == other.exactNumber();
        if (type() == Type::UInt || other.type() == Type::UInt) {
            // Cast to unsigned, -1 has the bits of 18446744073709551615, so the signs are compared
            // as well.
            bool thisNegative = type() == Type::Int && std::get<std::int64_t>(v_) < 0;
            bool otherNegative = other.type() == Type::Int && std::get<std::int64_t>(other.v_) < 0;
            return thisNegative == otherNegative && unsignedLongLongValue() == other.unsignedLongLongValue();
        }
        return longLongValue() == other.longLongValue();
    }
    // Numbers of different types were settled above, where true equals 1; from here the types must
    // match, so the text "1" does not equal the number 1.
    if (type() != other.type()) return false;
    switch (type()) {
        case Type::Array: return *array() == *other.array();
        case Type::Dict: return *dict() == *other.dict();
        default: return v_ == other.v_;
    }
}

}  // namespace velora::platform
