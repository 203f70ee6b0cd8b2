/*
 * Turns a tree of values into JSON text: appendValue() chooses by type, and appendDict() and
 * appendArray() call it again for what they hold. The pieces are appended to one string, which is
 * thrown away if a step returns false. depth_ is both the count for the nesting limit and the
 * width of the indent, so levels have to be entered and left in step with the brackets.
 */
#include "formats/json/StdJsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {

const char* const kNotValidType = "Not valid type for JSON";
const char* const kNaN = "NaN is not a valid number in JSON";
const char* const kInfinity = "Infinity is not a valid number in JSON";
const char* const kNotSupported = "JSON serialisation not supported for %@";
const char* const kUnsupportedValueForKey = "Unsupported value for key %@ in object";

// Has to cover the bytes that the switch in appendString() rewrites; one missing here would go out
// raw in a text with nothing else to escape.
bool needsEscaping(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == '"' || c == '\\'; });
}

// The kind of a value that has no JSON form, for the error text.
std::string kindName(const Value& value) {
    switch (value.type()) {
        case Value::Type::Nil: return "nil";
        case Value::Type::Data: return "Data";
        case Value::Type::Date: return "Date";
        default: return "Object";
    }
}

}  // namespace

Value StdJsonWriter::stringWithObject(const Value& object) {
    clearErrorTrace();
    depth_ = 0;
    std::string out;
    // A top value that is no container never reaches appendValue(). Either way the newest error is
    // the one added below, and the exact cause, if there is one, stands before it.
    const bool written = (object.isDict() || object.isArray()) && appendValue(object, out);
    if (!written) {
        addErrorWithCode(EFRAGMENT, kNotValidType);
        return {};
    }
    return Value(std::move(out));
}

Value StdJsonWriter::stringWithObject(const Value& object, ErrorRef* error) {
    Value text = stringWithObject(object);
    if (text.isNil() && error) *error = newestError();
    return text;
}

Value StdJsonWriter::JSONRepresentation(const Value& object) { return StdJsonWriter().stringWithObject(object); }

// At depth 1 this is a line break and two spaces, at depth 2 a line break and four.
std::string StdJsonWriter::indent() const { return "\n" + std::string(2 * depth_, ' '); }

bool StdJsonWriter::appendValue(const Value& value, std::string& out) {
    switch (value.type()) {
        case Value::Type::Dict: return appendDict(*value.dict(), out);
        case Value::Type::Array: return appendArray(*value.array(), out);
        case Value::Type::String: appendString(value.string(), out); return true;
        case Value::Type::Null: out += "null"; return true;
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::UInt:
        case Value::Type::Double:
        case Value::Type::Decimal: return appendNumber(value, out);
        // A nil value ends up here too, unlike the null marker, and makes the whole write fail.
        default: addErrorWithCode(EUNSUPPORTED, format(kNotSupported, kindName(value))); return false;
    }
}

bool StdJsonWriter::appendDict(const Dict& dict, std::string& out) {
    if (!enterLevel()) return false;
    std::vector<std::string> keys = dict.keys();
    // Sorts by byte value, so "10" comes before "9" and "B" before "a".
    if (sortKeys_) std::sort(keys.begin(), keys.end());
    out += '{';
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) out += ',';
        if (humanReadable_) out += indent();
        appendString(keys[i], out);
        out += humanReadable_ ? " : " : ":";
        if (!appendValue(dict.get(keys[i]), out)) {
            // Arrays add no such error, so for a bad value inside an array under key a the trace
            // holds the value's error and then this one, naming a.
            addErrorWithCode(EUNSUPPORTED, format(kUnsupportedValueForKey, keys[i]));
            return false;
        }
    }
    // The level is left before the last indent, so that the closing brace lines up with the line
    // that opened the object. An empty object stays {} in either style.
    leaveLevel();
    if (humanReadable_ && !keys.empty()) out += indent();
    out += '}';
    return true;
}

bool StdJsonWriter::appendArray(const Array& array, std::string& out) {
    if (!enterLevel()) return false;
    out += '[';
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0) out += ',';
        if (humanReadable_) out += indent();
        if (!appendValue(array.at(i), out)) return false;
    }
    leaveLevel();
    if (humanReadable_ && !array.empty()) out += indent();
    out += ']';
    return true;
}

bool StdJsonWriter::appendNumber(const Value& number, std::string& out) {
    if (number.type() == Value::Type::Bool) {
        out += number.boolValue() ? "true" : "false";
        return true;
    }
    if (number.type() != Value::Type::Double) {
        out += number.stringValue();
        return true;
    }
    const double d = number.doubleValue();
    // JSON has no form for NaN or an infinity, so these fail instead of being written.
    if (std::isnan(d)) {
        addErrorWithCode(EUNSUPPORTED, kNaN);
        return false;
    }
    if (std::isinf(d)) {
        addErrorWithCode(EUNSUPPORTED, kInfinity);
        return false;
    }
    // The shortest text that reads back as the same double.
    char text[32];
    // The longest results, such as -2.2250738585072014e-308, take 24 characters, so the buffer is
    // large enough. 1.0 comes out as 1, which StdJsonParser reads back as an integer.
    out.append(text, std::to_chars(text, text + sizeof text, d).ptr);
    return true;
}

void StdJsonWriter::appendString(const std::string& text, std::string& out) {
    out += '"';
    if (!needsEscaping(text)) {
        out += text;
        out += '"';
        return;
    }
    for (char c : text) {
        switch (c) {
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (static_cast<unsigned char>(c) < 32) {
                    out += format("\\u%04x", unsigned{static_cast<unsigned char>(c)});
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace velora::formats::json
