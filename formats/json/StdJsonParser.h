#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/json/StdJsonBase.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// The client's own small JSON reader: an object or an array at the top, read
// into Dict, Array, text, Int, Double, Bool and the null marker. Lenient in two
// ways the service's replies rely on: members and elements need no comma
// between them. Integers beyond 64 bits and numbers with a fraction or an
// exponent read as Double. One instance per thread; each call starts afresh.
class StdJsonParser : public StdJsonBase {
public:
    // nil on failure; errorTrace() then holds the errors, innermost first.
    // A nil text is an error of its own.
    Value objectWithString(const Value& text);
    // Also hands out the newest error of the trace on failure.
    Value objectWithString(const Value& text, ErrorRef* error);

    // Reads a text with a fresh parser; errors are dropped.
    static Value JSONValue(const Value& text);

private:
    std::string_view input_;
    std::size_t c_ = 0;

    bool atEnd() const { return c_ >= input_.size(); }
    char peek() const { return input_[c_]; }
    void skipWhiteSpace();

    bool readValue(Value& value);
    bool readLiteral(std::string_view word, Value literal, const char* failure, Value& value);
    bool readArray(Value& value);
    bool readElements(Array& array);
    bool readObject(Value& value);
    bool readMembers(Dict& dict);
    bool readKey(std::string& key);
    bool readString(std::string& text);
    bool readEscape(std::string& text);
    bool readUnicodeEscape(std::string& text);
    bool readHexQuad(unsigned& unit);
    bool readNumber(Value& value);
    bool readDigits(const char* noDigitsMessage);
    bool consumeCommaBefore(char closing, const char* trailingCommaMessage);
};

}  // namespace velora::formats::json
