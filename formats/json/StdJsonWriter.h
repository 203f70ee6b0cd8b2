#pragma once

#include <string>

#include "formats/json/StdJsonBase.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// The client's own small JSON writer: a Dict or an Array at the top, written in
// the dictionary's own order or with sorted keys, compact or one member per
// line. One instance per thread; each call starts afresh.
class StdJsonWriter : public StdJsonBase {
public:
    // nil on failure; errorTrace() then holds the errors, innermost first.
    Value stringWithObject(const Value& object);
    Value stringWithObject(const Value& object, ErrorRef* error);

    bool humanReadable() const { return humanReadable_; }
    void setHumanReadable(bool humanReadable) { humanReadable_ = humanReadable; }
    bool sortKeys() const { return sortKeys_; }
    void setSortKeys(bool sortKeys) { sortKeys_ = sortKeys; }

    // A line break and two blanks per level of the current depth.
    std::string indent() const;

    // Writes a value with a fresh writer; nil when it cannot be written.
    static Value JSONRepresentation(const Value& object);

private:
    bool humanReadable_ = false;
    bool sortKeys_ = false;

    bool appendValue(const Value& value, std::string& out);
    bool appendDict(const Dict& dict, std::string& out);
    bool appendArray(const Array& array, std::string& out);
    bool appendNumber(const Value& number, std::string& out);
    static void appendString(const std::string& text, std::string& out);
};

}  // namespace velora::formats::json
