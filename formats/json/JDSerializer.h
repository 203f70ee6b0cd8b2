#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

enum JDSerializeOptionFlags : unsigned {
    JDSerializeOptionNone = 0,
    // New lines, two-space indentation, ": " after keys, keys sorted.
    JDSerializePretty = 1,
    // Every non-ASCII character as \u escapes.
    JDSerializeEscapeUnicode = 2,
    JDSerializeEscapeSlash = 16,
};

enum JDEncodeOptionType : unsigned {
    JDEncodeAsData = 1,
    JDEncodeAsString = 2,
    JDEncodeCollectionOnly = 8,
    JDEncodeStringOnly = 16,
    JDEncodeTrimQuotes = 32,
};

// Returns a JSON-able replacement for a value of another kind, or nil.
using JDUnsupportedFormatter = std::function<Value(const Value&)>;

// Writes Values (texts, numbers, booleans, the null marker, Array/Dict and the
// decoder's JDArray/JDDictionary) as UTF-8 JSON, as text or bytes. Anything
// else goes through the caller's formatter. Nesting deeper than kMaxDepth
// fails, which also stops a container that holds itself. Errors are in
// JDErrorDomain, code -1, and the result is then nil. Every call makes its own
// serializer, so calls may come from any thread.
class JDSerializer {
public:
    static constexpr unsigned kMaxDepth = 1024;

    static Value serializeObject(const Value& object, unsigned options, unsigned encodeOption,
                                 const JDUnsupportedFormatter& formatter, ErrorRef* error);

    // An array or a dictionary, as text or bytes.
    static Value JSONString(const Value& collection, unsigned options = JDSerializeOptionNone,
                            const JDUnsupportedFormatter& formatter = nullptr, ErrorRef* error = nullptr);
    static Value JSONData(const Value& collection, unsigned options = JDSerializeOptionNone,
                          const JDUnsupportedFormatter& formatter = nullptr, ErrorRef* error = nullptr);
    // One text as a JSON string, with or without its quotes.
    static Value JSONStringWithOptions(const std::string& text, unsigned options, bool includeQuotes,
                                       ErrorRef* error = nullptr);
    static Value JSONDataWithOptions(const std::string& text, unsigned options, bool includeQuotes,
                                     ErrorRef* error = nullptr);

private:
    JDSerializer(unsigned options, unsigned encodeOption, const JDUnsupportedFormatter& formatter)
        : options_(options), encodeOption_(encodeOption), formatter_(formatter) {}

    unsigned options_;
    unsigned encodeOption_;
    const JDUnsupportedFormatter& formatter_;
    std::string out_;
    unsigned depth_ = 0;
    ErrorRef error_;

    Value run(const Value& object);
    bool fail(std::string message);
    bool checkTopLevel(const Value& object);
    bool encode(const Value& object, const Value* replaced);
    bool encodeReplacement(const Value& object, const Value* replaced);
    bool encodeString(const std::string& text);
    bool encodeNonASCII(const std::string& text, std::size_t& index);
    bool encodeNumber(const Value& number);
    bool encodeArray(const std::vector<Value>& elements);
    bool encodeDictionary(std::vector<std::pair<std::string, Value>> pairs);
    bool openContainer(char bracket);
    void closeContainer(char bracket);
    void writeComma();
    void writeIndentation();
};
