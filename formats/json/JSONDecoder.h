#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/json/JDDictionary.h"
#include "formats/json/JDParseState.h"
#include "platform/foundation/Value.h"

// Decodes UTF-8 JSON with an object or an array at the top into Values whose
// containers are JDArray and JDDictionary objects: immutable from the object
// forms, mutable from the mutableObject forms. Strings are texts, integers Int
// (UInt from 2^63 up), other numbers Double, null the null marker.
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

    // The text and data entry points of the rest of the system. They hand out
    // plain Array and Dict containers, which their callers read as any value.
    static Value objectFromJSONString(const std::string& text, unsigned parseOptions = JDParseStrict,
                                      ErrorRef* error = nullptr);
    static Value objectFromJSONData(const Bytes& data, unsigned parseOptions = JDParseStrict,
                                    ErrorRef* error = nullptr);

private:
    enum class Containers { Immutable, Mutable, Plain };

    JDParseState state_;
    Containers containers_ = Containers::Immutable;
    unsigned depth_ = 0;
    // The elements and members of every container under construction; each
    // container owns the slice from its start to the top.
    std::vector<Value> values_;
    std::vector<std::string> keys_;

    Value parse(const char* bytes, std::size_t length, Containers containers, ErrorRef* error);
    Value parseTopLevel();
    Value parseValue();
    Value parseArray();
    Value parseObject();
    bool parseMember(unsigned accept);
    Value makeArray(std::size_t start);
    Value makeDictionary(std::size_t start, std::size_t keyStart);
    Value makeNumber() const;
    bool enterLevel();
    void failExpecting(unsigned accept, const char* valueText, const char* endText);
};
