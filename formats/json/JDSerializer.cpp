/*
 * Turns a tree of values into JSON text in one pass and returns it as a string or as data. The
 * static entry points all end in serializeObject, which makes a fresh serializer, checks the kind
 * of the top-level value and walks the tree through encode. Output is appended to out_ at
 * position_, and makeRoom must come before bytes are stored there. Strings, numbers, nulls and
 * keys go through a cache that maps an address to the text already written for it. A step that
 * fails records an error and returns false, which unwinds the whole walk and yields an empty
 * Value.
 */
#include "formats/json/JDSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "formats/json/JDArray.h"
#include "formats/json/JDDictionary.h"
#include "formats/json/JDParseState.h"
#include "formats/json/JDUTF8.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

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
const char* const kSerializingTooDeep = "Nesting deeper than %u levels.";
const char* const kUnableToResizeOutput = "Unable to resize temporary buffer.";

// The low three bits of the encode option choose the kind of result; run masks off the others,
// such as the collection-only flag, before comparing.
const unsigned kEncodeAsMask = 7;
const std::size_t kOutputMultiple = 32768;
// The least the output grows by.
const std::size_t kOutputGrowth = 1024;
// The most one byte of a string becomes ("\u001f"), and the quotes.
const std::size_t kEscapedByteMaximum = 6;
const std::size_t kQuotesLength = 2;

// The name of a value's kind in error texts.
std::string className(const Value& value) {
    switch (value.type()) {
        case Value::Type::Nil: return "nil";
        case Value::Type::Null: return "Null";
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::UInt:
        case Value::Type::Double:
        case Value::Type::Decimal: return "Number";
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

// Accepts both the platform's containers and this library's own, the same four kinds that encode
// can walk without the formatter.
bool isCollection(const Value& value) {
    return value.isArray() || value.isDict() || value.objectAs<JDArray>() || value.objectAs<JDDictionary>();
}

}  // namespace

JDSerializer::JDSerializer(unsigned options, unsigned encodeOption, const JDUnsupportedFormatter& formatter)
    : options_(options),
      encodeOption_(encodeOption),
      formatter_(formatter),
      out_(outFixedArea_.data(), outFixedArea_.size(), kOutputMultiple),
      encodeCache_(kEncodeCacheCount) {}

// The error is cleared first, so a caller's old error does not survive a successful call. The
// serializer lasts for this one call, and so do the addresses in its cache, which mean nothing
// once the input may have changed or been freed.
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

// Without quotes only the outer pair is left out and escaping still happens: a"b becomes a\"b. No
// formatter is needed, since the string-only option admits nothing else.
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

// The output pointer is taken after encode, because growth during the walk can move the buffer. An
// unknown result kind is noticed only here, once the text has been built.
Value JDSerializer::run(const Value& object) {
    if (!checkTopLevel(object) || !encode(object, nullptr)) return {};
    const unsigned char* bytes = out_.bytes();
    switch (encodeOption_ & kEncodeAsMask) {
        case JDEncodeAsString: return Value(std::string(reinterpret_cast<const char*>(bytes), position_));
        case JDEncodeAsData: return Value(Bytes(bytes, bytes + position_));
        default: fail(kUnknownEncodeAs); return {};
    }
}

// Keeps the first error only.
bool JDSerializer::fail(std::string message) {
    if (!error_) error_ = Error::make(JDParseState::kErrorDomain, -1, std::move(message));
    return false;
}

// Runs before the formatter gets a say: with the collection-only option, a top-level date is
// refused even if the formatter would have turned it into a dictionary.
bool JDSerializer::checkTopLevel(const Value& object) {
    if ((encodeOption_ & JDEncodeCollectionOnly) && !isCollection(object)) {
        return fail(format(kExpectedCollection, className(object)));
    }
    if ((encodeOption_ & JDEncodeStringOnly) && !object.isString()) {
        return fail(format(kExpectedString, className(object)));
    }
    return true;
}

// An atom is a string, number or null value, or a dictionary key. Its first
// output is remembered by its address.
template <class Write>
bool JDSerializer::encodeOnce(const void* atom, Write writeAtom) {
    const auto address = reinterpret_cast<std::uintptr_t>(atom);
    // Each address has one slot, and a newer atom simply takes it over. The mask works as a
    // remainder only if kEncodeCacheCount is a power of two.
    JDEncodeCache& entry = encodeCache_[(((address >> 21) ^ (address >> 9)) + (address >> 4)) & (kEncodeCacheCount - 1)];
    if (entry.object == atom) return writeCached(entry);
    const std::size_t start = position_;
    if (!writeAtom()) return false;
    // Stored only after success, so a partly written atom is never replayed. An offset is kept
    // instead of a pointer because the output can move as it grows.
    entry = {atom, start, position_ - start};
    return true;
}

// replaced is the value that the formatter gave this one for, if any.
bool JDSerializer::encode(const Value& object, const Value* replaced) {
    switch (object.type()) {
        case Value::Type::String: return encodeOnce(&object, [&] { return encodeString(object.string()); });
        case Value::Type::Bool:
        case Value::Type::Int:
        case Value::Type::UInt:
        case Value::Type::Double:
        case Value::Type::Decimal: return encodeOnce(&object, [&] { return encodeNumber(object); });
        case Value::Type::Null: return encodeOnce(&object, [&] { return write("null"); });
        case Value::Type::Array: return encodeArray(object.array()->items());
        case Value::Type::Dict: {
            Members members;
            // Each member points at the key and value inside the dictionary itself. Addresses of
            // copies would not do as cache identities, as they could recur for different keys.
            for (const auto& [key, value] : *object.dict()) members.push_back({&key, key, &value});
            return encodeDictionary(std::move(members));
        }
        default: break;
    }
    if (auto array = object.objectAs<JDArray>()) return encodeArray(array->objects());
    if (auto dict = object.objectAs<JDDictionary>()) return encodeDictionary(dict->members());
    // Whatever is left here, such as a nil, data or date value, has no JSON form of its own and
    // depends on the formatter.
    return encodeReplacement(object, replaced);
}

// The source lies wholly before position_, so the two ranges cannot overlap and memcpy is allowed.
// Both pointers are fetched after makeRoom, which may move the buffer.
bool JDSerializer::writeCached(const JDEncodeCache& entry) {
    if (!makeRoom(entry.length)) return false;
    std::memcpy(out_.bytes() + position_, out_.bytes() + entry.offset, entry.length);
    position_ += entry.length;
    return true;
}

// A value gets one replacement: if the formatter's answer is itself unsupported, the walk fails
// and names both classes. Elements inside a replacement collection are encoded with replaced null,
// so they may be formatted in turn, and the depth limit stops a formatter that keeps nesting.
bool JDSerializer::encodeReplacement(const Value& object, const Value* replaced) {
    if (replaced) return fail(format(kUnsupportedReplacement, className(object), className(*replaced)));
    Value replacement = formatter_ ? formatter_(object) : Value();
    if (replacement.isNil()) return fail(format(kUnsupported, className(object)));
    // Kept until the serializer ends, since the cache knows atoms by address. Were the replacement
    // freed, a later one at the same address would be written with the earlier one's text.
    replacements_.push_back(std::move(replacement));
    return encode(replacements_.back(), &object);
}

// Room for the longest escaped form is made first, so the bytes go straight in.
bool JDSerializer::encodeString(std::string_view text) {
    // Ten bytes reserve 62. Escaped non-ASCII text fits as well: a two-byte sequence becomes 6
    // characters and a four-byte one 12, both within six per byte.
    if (!makeRoom(text.size() * kEscapedByteMaximum + kQuotesLength)) return false;
    const bool quoted = !(encodeOption_ & JDEncodeTrimQuotes);
    auto put = [this](unsigned char c) { out_.bytes()[position_++] = c; };
    if (quoted) put('"');
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto c = static_cast<unsigned char>(text[index]);
        const char* escape = nullptr;
        switch (c) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '/': escape = (options_ & JDSerializeEscapeSlash) ? "\\/" : nullptr; break;
            case '\b': escape = "\\b"; break;
            case '\t': escape = "\\t"; break;
            case '\n': escape = "\\n"; break;
            case '\f': escape = "\\f"; break;
            case '\r': escape = "\\r"; break;
            default: break;
        }
        if (escape) {
            put(static_cast<unsigned char>(escape[0]));
            put(static_cast<unsigned char>(escape[1]));
        } else if (c < 0x20) {
            if (!write(format("\\u%4.4x", unsigned{c}))) return false;
        } else if (c >= 0x80 && (options_ & JDSerializeEscapeUnicode)) {
            if (!encodeNonASCII(text, index)) return false;
        } else {
            put(c);
        }
    }
    if (quoted) put('"');
    return true;
}

// Writes the UTF-8 sequence at index as \u escapes and leaves index on its last byte.
bool JDSerializer::encodeNonASCII(std::string_view text, std::size_t& index) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const JDUTF8::Sequence sequence = JDUTF8::validate(bytes + index, bytes + text.size());
    if (sequence.result != JDUTF8::Result::Valid) return fail(kConvertingUTF8);
    const std::uint32_t codePoint = sequence.codePoint;
    // Stops one byte short of the next sequence because the loop in encodeString adds the last
    // step.
    index += sequence.length - 1;
    if (codePoint > 0xFFFF) {
        // Code points above U+FFFF need a surrogate pair. 0xD7C0 is 0xD800 less 0x40, which takes
        // off the 0x10000 offset after the shift. For U+1F600 the high half is 0x7D + 0xD7C0 =
        // 0xD83D and the low half 0x200 | 0xDC00 = 0xDE00.
        return write(format("\\u%4.4x\\u%4.4x", (codePoint >> 10) + 0xD7C0, (codePoint & 0x3FF) | 0xDC00));
    }
    return write(format("\\u%4.4x", codePoint));
}

bool JDSerializer::encodeNumber(const Value& number) {
    switch (number.type()) {
        case Value::Type::Bool: return write(number.boolValue() ? "true" : "false");
        case Value::Type::Int: return write(std::to_string(number.longLongValue()));
        case Value::Type::UInt: return write(std::to_string(number.unsignedLongLongValue()));
        case Value::Type::Decimal: return write(number.stringValue());
        default: break;
    }
    const double d = number.doubleValue();
    if (!std::isfinite(d)) return fail(kNotFinite);
    // Seventeen significant digits are enough to read the same double back, at the price of longer
    // text: 0.1 is written as 0.10000000000000001. A whole value such as 1.0 comes out as 1.
    return write(format("%.17g", d));
}

bool JDSerializer::encodeArray(std::span<const Value> elements) {
    if (!openContainer('[')) return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0 && !writeComma()) return false;
        if (!encode(elements[i], nullptr)) return false;
    }
    return closeContainer(']');
}

// The list is taken by value, so sorting it for pretty output leaves the dictionary's own order
// alone. Without the pretty option members are written in the order given.
bool JDSerializer::encodeDictionary(Members members) {
    if (!openContainer('{')) return false;
    if (options_ & JDSerializePretty) {
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0 && !writeComma()) return false;
        const JDDictionary::Member& member = members[i];
        if (!encodeOnce(member.identity, [&] { return encodeString(member.key); })) return false;
        if (!write((options_ & JDSerializePretty) ? ": " : ":")) return false;
        if (!encode(*member.object, nullptr)) return false;
    }
    return closeContainer('}');
}

bool JDSerializer::openContainer(char bracket) {
    // Counted before the check, so kMaxDepth levels are accepted and the next one fails. The count
    // is not restored on failure, because a failure ends the whole walk.
    if (++depth_ > kMaxDepth) return fail(format(kSerializingTooDeep, kMaxDepth));
    return write(std::string_view(&bracket, 1)) && writeIndentation();
}

bool JDSerializer::closeContainer(char bracket) {
    // Lowered before indenting, so the closing bracket lines up with the line that opened the
    // container. An empty pretty array still gets both line breaks, with an indented blank line
    // between its brackets.
    --depth_;
    return writeIndentation() && write(std::string_view(&bracket, 1));
}

bool JDSerializer::writeComma() { return write(",") && writeIndentation(); }

bool JDSerializer::writeIndentation() {
    if (!(options_ & JDSerializePretty)) return true;
    // One newline and two spaces per level: at depth 2 that is 5 bytes.
    if (!makeRoom(1 + 2 * depth_)) return false;
    out_.bytes()[position_++] = '\n';
    std::memset(out_.bytes() + position_, ' ', 2 * depth_);
    position_ += 2 * depth_;
    return true;
}

bool JDSerializer::write(std::string_view bytes) {
    if (!makeRoom(bytes.size())) return false;
    std::memcpy(out_.bytes() + position_, bytes.data(), bytes.size());
    position_ += bytes.size();
    return true;
}

// Relies on position_ never passing out_.length(), as the subtraction is unsigned. With 32768
// bytes, 32760 of them used, a request for 20 asks for 33792, the larger of 32780 and 32768 +
// 1024, so that small writes do not each cause a resize. Pointers from out_.bytes() must be
// fetched again after this call.
bool JDSerializer::makeRoom(std::size_t length) {
    if (out_.length() - position_ >= length) return true;
    if (out_.resize(std::max(position_ + length, out_.length() + kOutputGrowth))) return true;
    return fail(kUnableToResizeOutput);
}

}  // namespace velora::formats::json
