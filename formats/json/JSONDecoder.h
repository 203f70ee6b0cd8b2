#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/json/JDArena.h"
#include "formats/json/JDDictionary.h"
#include "formats/json/JDParseState.h"
#include "formats/json/JDTokenCache.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// Decodes UTF-8 JSON with an object or an array at the top into Values whose
// containers are JDArray and JDDictionary objects: immutable from the object
// forms, mutable from the mutableObject forms. Strings are texts, integers Int
// (UInt from 2^63 up), other numbers Double, null the null marker.
// Strings and numbers pass through a cache that the decoder keeps across
// parses until clearCache(); a repeated key's dictionary hash is kept there.
// The containers of one result (JDArray and JDDictionary, or the plain Array
// and Dict of the static forms) share one arena: a container kept alive
// keeps the memory of its whole tree.
// Nesting deeper than kMaxDepth fails like any other malformed input, so that
// hostile input cannot exhaust the stack.
// Errors are in JDErrorDomain, code -1, with the position and line of the
// first fault. One decoder belongs to one thread at a time; the static forms
// make a decoder per call and may be used from any thread.
class JSONDecoder {
public:
    static constexpr unsigned kMaxDepth = 1024;

    // Options above 15 raise NSInvalidArgumentException.
    explicit JSONDecoder(unsigned parseOptions = JDParseStrict);

    // nil on failure, with the error stored through error when given. A null
    // bytes pointer raises NSInvalidArgumentException.
    Value objectWithUTF8String(const char* bytes, std::size_t length, ErrorRef* error = nullptr);
    Value mutableObjectWithUTF8String(const char* bytes, std::size_t length, ErrorRef* error = nullptr);
    Value objectWithData(const Bytes& data, ErrorRef* error = nullptr);
    Value mutableObjectWithData(const Bytes& data, ErrorRef* error = nullptr);
    // The immutable forms under their earlier names.
    Value parseUTF8String(const char* bytes, std::size_t length, ErrorRef* error = nullptr) {
        return objectWithUTF8String(bytes, length, error);
    }
    Value parseJSONData(const Bytes& data, ErrorRef* error = nullptr) { return objectWithData(data, error); }

    // Releases every cached string and number.
    void clearCache();

    // The text and data entry points of the rest of the system, each with a
    // decoder of its own, so nothing is cached across calls. They hand out
    // plain Array and Dict containers, which their callers read as any value;
    // those are the platform's mutable containers, so the mutable forms give
    // the same. Plain containers hold their own copies of texts, so these
    // forms make every value straight from the input, without the cache.
    static Value objectFromJSONString(const std::string& text, unsigned parseOptions = JDParseStrict,
                                      ErrorRef* error = nullptr);
    static Value objectFromJSONData(const Bytes& data, unsigned parseOptions = JDParseStrict,
                                    ErrorRef* error = nullptr);
    static Value mutableObjectFromJSONString(const std::string& text, unsigned parseOptions = JDParseStrict,
                                             ErrorRef* error = nullptr);
    static Value mutableObjectFromJSONData(const Bytes& data, unsigned parseOptions = JDParseStrict,
                                           ErrorRef* error = nullptr);

private:
    enum class Containers { Immutable, Mutable, Plain };

    JDParseState state_;
    JDTokenCache cache_;
    Containers containers_ = Containers::Immutable;
    unsigned depth_ = 0;
    // The memory of the tree being built.
    JDArena::Holder arena_;
    // The elements and members of every container under construction; each
    // container owns the slice from its start to the top.
    std::vector<Value> values_;
    // In the arena: a key's token and cached object may change before its
    // object is made.
    std::vector<const JDKey*> keys_;
    // The key last met at each height of keys_ in this decode: the objects
    // of a document mostly repeat their keys in order, and a key found there
    // needs no cache lookup.
    std::vector<const JDKey*> recentKeys_;
    // The keys of plain dictionaries under construction, as they will hold
    // them; the decoded containers use keys_ instead.
    std::vector<std::string> plainKeys_;

    static Value decodeOnce(const char* bytes, std::size_t length, unsigned parseOptions, ErrorRef* error);
    Value parse(const char* bytes, std::size_t length, Containers containers, ErrorRef* error);
    Value parseTopLevel();
    bool pushValue();
    // Each pushes its container; false when it fails.
    bool parseArray();
    bool parseObject();
    bool parseMember(unsigned accept);
    // The key stack of the containers being made.
    std::size_t keyCount() const;
    void pushKeyOfToken();
    void dropKeysFrom(std::size_t start);
    const JDKey* keyOfToken();
    const JDKey* lookUpKeyOfToken();
    void makeArray(std::size_t start);
    void makeDictionary(std::size_t start, std::size_t keyStart);
    bool enterLevel();
    void failExpecting(unsigned accept, const char* valueText, const char* endText);
};

}  // namespace velora::formats::json
