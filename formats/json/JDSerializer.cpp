#include "formats/json/JDSerializer.h"

#include <algorithm>
#include <cmath>

#include "formats/json/JDArray.h"
#include "formats/json/JDDictionary.h"
#include "formats/json/JDParseState.h"
#include "formats/json/JDUTF8.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"

namespace {

const char* const kExpectedCollection = "Unable to serialize object class %@, expected a NSArray or NSDictionary.";
const char* const kExpectedString = "Unable to serialize object class %@, expected a NSString.";
const char* const kUnknownEncodeAs = "Unknown encode as type.";
const char* const kNotFinite = "Floating point values must be finite.  JSON does not support NaN or Infinity.";
const char* const kConvertingUTF8 = "Error converting UTF8.";
const char* const kUnsupportedReplacement =
    "Unable to serialize object class %@ that was returned by the unsupported class formatter.  Original object "
    "class was %@.";
const char* const kUnsupported = "Unable to serialize object class %@.";
const char* const kNestedTooDeep = "Nesting deeper than %u levels.";

const unsigned kEncodeAsMask = 7;

// The name of a value's kind in error texts.
std::string className(const Value& value) {
    switch (value.type()) {
        case Value::Type::Nil: return "nil";
        case Value::Type::Null: return "Null";
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::UInt:
        case Value::Type::Double: return "Number";
        case Value::Type::String: return "String";
        case Value::Type::Data: return "Data";
        case Value::Type::Date: return "Date";
        case Value::Type::Array: return "Array";
        case Value::Type::Dict: return "Dict";
        default:
            if (value.objectAs<JDArray>()) return "JDArray";
            if (value.objectAs<JDDictionary>()) return "JDDictionary";
            return "Object";
    }
}

bool isCollection(const Value& value) {
    return value.isArray() || value.isDict() || value.objectAs<JDArray>() || value.objectAs<JDDictionary>();
}

}  // namespace

Value JDSerializer::serializeObject(const Value& object, unsigned options, unsigned encodeOption,
                                    const JDUnsupportedFormatter& formatter, ErrorRef* error) {
    if (error) *error = nullptr;
    JDSerializer serializer(options, encodeOption, formatter);
    Value result = serializer.run(object);
    if (serializer.error_ && error) *error = serializer.error_;
    return result;
}

Value JDSerializer::JSONString(const Value& collection, unsigned options, const JDUnsupportedFormatter& formatter,
                               ErrorRef* error) {
    return serializeObject(collection, options, JDEncodeAsString | JDEncodeCollectionOnly, formatter, error);
}

Value JDSerializer::JSONData(const Value& collection, unsigned options, const JDUnsupportedFormatter& formatter,
                             ErrorRef* error) {
    return serializeObject(collection, options, JDEncodeAsData | JDEncodeCollectionOnly, formatter, error);
}

Value JDSerializer::JSONStringWithOptions(const std::string& text, unsigned options, bool includeQuotes,
                                          ErrorRef* error) {
    const unsigned encodeOption = JDEncodeAsString | JDEncodeStringOnly | (includeQuotes ? 0u : unsigned{JDEncodeTrimQuotes});
    return serializeObject(Value(text), options, encodeOption, nullptr, error);
}

Value JDSerializer::JSONDataWithOptions(const std::string& text, unsigned options, bool includeQuotes,
                                        ErrorRef* error) {
    const unsigned encodeOption = JDEncodeAsData | JDEncodeStringOnly | (includeQuotes ? 0u : unsigned{JDEncodeTrimQuotes});
    return serializeObject(Value(text), options, encodeOption, nullptr, error);
}

Value JDSerializer::run(const Value& object) {
    if (!checkTopLevel(object) || !encode(object, nullptr)) return {};
    switch (encodeOption_ & kEncodeAsMask) {
        case JDEncodeAsString: return Value(std::move(out_));
        case JDEncodeAsData: return Value(Bytes(out_.begin(), out_.end()));
        default: fail(kUnknownEncodeAs); return {};
    }
}

// Keeps the first error only.
bool JDSerializer::fail(std::string message) {
    if (!error_) error_ = Error::make(JDParseState::kErrorDomain, -1, std::move(message));
    return false;
}

bool JDSerializer::checkTopLevel(const Value& object) {
    if ((encodeOption_ & JDEncodeCollectionOnly) && !isCollection(object)) {
        return fail(format(kExpectedCollection, className(object)));
    }
    if ((encodeOption_ & JDEncodeStringOnly) && !object.isString()) {
        return fail(format(kExpectedString, className(object)));
    }
    return true;
}

// replaced is the value that the formatter gave this one for, if any.
bool JDSerializer::encode(const Value& object, const Value* replaced) {
    switch (object.type()) {
        case Value::Type::String: return encodeString(object.string());
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::UInt:
        case Value::Type::Double: return encodeNumber(object);
        case Value::Type::Null: out_ += "null"; return true;
        case Value::Type::Array: return encodeArray(object.array()->items());
        case Value::Type::Dict: return encodeDictionary({object.dict()->begin(), object.dict()->end()});
        default: break;
    }
    if (auto array = object.objectAs<JDArray>()) return encodeArray(array->getObjects(0, array->count()));
    if (auto dict = object.objectAs<JDDictionary>()) {
        std::vector<Value> objects;
        std::vector<std::string> keys;
        dict->getObjects(&objects, &keys);
        std::vector<std::pair<std::string, Value>> pairs;
        for (std::size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(std::move(keys[i]), std::move(objects[i]));
        return encodeDictionary(std::move(pairs));
    }
    return encodeReplacement(object, replaced);
}

bool JDSerializer::encodeReplacement(const Value& object, const Value* replaced) {
    if (replaced) return fail(format(kUnsupportedReplacement, className(object), className(*replaced)));
    const Value replacement = formatter_ ? formatter_(object) : Value();
    if (replacement.isNil()) return fail(format(kUnsupported, className(object)));
    return encode(replacement, &object);
}

bool JDSerializer::encodeString(const std::string& text) {
    const bool quoted = !(encodeOption_ & JDEncodeTrimQuotes);
    if (quoted) out_ += '"';
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto c = static_cast<unsigned char>(text[index]);
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '/': out_ += (options_ & JDSerializeEscapeSlash) ? "\\/" : "/"; break;
            case '\b': out_ += "\\b"; break;
            case '\t': out_ += "\\t"; break;
            case '\n': out_ += "\\n"; break;
            case '\f': out_ += "\\f"; break;
            case '\r': out_ += "\\r"; break;
            default:
                if (c < 0x20) {
                    out_ += format("\\u%4.4x", unsigned{c});
                } else if (c >= 0x80 && (options_ & JDSerializeEscapeUnicode)) {
                    if (!encodeNonASCII(text, index)) return false;
                } else {
                    out_ += static_cast<char>(c);
                }
        }
    }
    if (quoted) out_ += '"';
    return true;
}

// Writes the UTF-8 sequence at index as \u escapes and leaves index on its last byte.
bool JDSerializer::encodeNonASCII(const std::string& text, std::size_t& index) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const JDUTF8::Sequence sequence = JDUTF8::validate(bytes + index, bytes + text.size());
    if (sequence.result != JDUTF8::Result::Valid) return fail(kConvertingUTF8);
    const std::uint32_t codePoint = sequence.codePoint;
    if (codePoint > 0xFFFF) {
        out_ += format("\\u%4.4x\\u%4.4x", (codePoint >> 10) + 0xD7C0, (codePoint & 0x3FF) | 0xDC00);
    } else {
        out_ += format("\\u%4.4x", codePoint);
    }
    index += sequence.length - 1;
    return true;
}

bool JDSerializer::encodeNumber(const Value& number) {
    switch (number.type()) {
        case Value::Type::Bool: out_ += number.boolValue() ? "true" : "false"; return true;
        case Value::Type::Int: out_ += std::to_string(number.longLongValue()); return true;
        case Value::Type::UInt: out_ += std::to_string(number.unsignedLongLongValue()); return true;
        default: break;
    }
    const double d = number.doubleValue();
    if (!std::isfinite(d)) return fail(kNotFinite);
    out_ += format("%.17g", d);
    return true;
}

bool JDSerializer::encodeArray(const std::vector<Value>& elements) {
    if (!openContainer('[')) return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) writeComma();
        if (!encode(elements[i], nullptr)) return false;
    }
    closeContainer(']');
    return true;
}

bool JDSerializer::encodeDictionary(std::vector<std::pair<std::string, Value>> pairs) {
    if (!openContainer('{')) return false;
    if (options_ & JDSerializePretty) {
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) writeComma();
        if (!encodeString(pairs[i].first)) return false;
        out_ += (options_ & JDSerializePretty) ? ": " : ":";
        if (!encode(pairs[i].second, nullptr)) return false;
    }
    closeContainer('}');
    return true;
}

bool JDSerializer::openContainer(char bracket) {
    if (++depth_ > kMaxDepth) return fail(format(kNestedTooDeep, kMaxDepth));
    out_ += bracket;
    writeIndentation();
    return true;
}

void JDSerializer::closeContainer(char bracket) {
    --depth_;
    writeIndentation();
    out_ += bracket;
}

void JDSerializer::writeComma() {
    out_ += ',';
    writeIndentation();
}

void JDSerializer::writeIndentation() {
    if (!(options_ & JDSerializePretty)) return;
    out_ += '\n';
    out_.append(2 * depth_, ' ');
}
