#pragma once

#include <array>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/json/JDEncodeCache.h"
#include "formats/json/JDManagedBuffer.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "formats/json/JDDictionary.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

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
// Within a call, a string, number or null met again at the same place (a
// container shared within the tree) is written by copying its earlier output;
// everything it writes lives until the call ends, so an address is never
// reused for another value.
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
    using Members = std::vector<JDDictionary::Member>;

    static constexpr std::size_t kEncodeCacheCount = 1024;

    JDSerializer(unsigned options, unsigned encodeOption, const JDUnsupportedFormatter& formatter);

    unsigned options_;
    unsigned encodeOption_;
    const JDUnsupportedFormatter& formatter_;
    std::array<unsigned char, 4096> outFixedArea_;
    JDManagedBuffer out_;
    std::size_t position_ = 0;
    std::vector<JDEncodeCache> encodeCache_;
    // The formatter's replacements, kept so that their addresses stay theirs.
    std::deque<Value> replacements_;
    unsigned depth_ = 0;
    ErrorRef error_;

    Value run(const Value& object);
    bool fail(std::string message);
    bool checkTopLevel(const Value& object);
    bool encode(const Value& object, const Value* replaced);
    template <class Write>
    bool encodeOnce(const void* atom, Write writeAtom);
    bool writeCached(const JDEncodeCache& entry);
    bool encodeReplacement(const Value& object, const Value* replaced);
    bool encodeString(std::string_view text);
    bool encodeNonASCII(std::string_view text, std::size_t& index);
    bool encodeNumber(const Value& number);
    bool encodeArray(std::span<const Value> elements);
    bool encodeDictionary(Members members);
    bool openContainer(char bracket);
    bool closeContainer(char bracket);
    bool writeComma();
    bool writeIndentation();
    bool write(std::string_view bytes);
    bool makeRoom(std::size_t length);
};

}  // namespace velora::formats::json
