#pragma once

#include "formats/json/StdJsonParser.h"
#include "formats/json/StdJsonWriter.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// Facade over one parser and one writer of its own. After a failed call its
// errorTrace() is a copy of the failing side's trace; a successful call leaves
// the trace of the last failure in place. One instance per thread.
class StdJSON : public StdJsonBase {
public:
    StdJSON();

    Value objectWithString(const Value& text);
    Value objectWithString(const Value& text, ErrorRef* error);
    Value stringWithObject(const Value& object);
    Value stringWithObject(const Value& object, ErrorRef* error);

    // Sets the limit of both the parser and the writer.
    void setMaxDepth(std::uint32_t depth) override;

    bool humanReadable() const { return jsonWriter_.humanReadable(); }
    void setHumanReadable(bool humanReadable) { jsonWriter_.setHumanReadable(humanReadable); }
    bool sortKeys() const { return jsonWriter_.sortKeys(); }
    void setSortKeys(bool sortKeys) { jsonWriter_.setSortKeys(sortKeys); }

private:
    StdJsonParser jsonParser_;
    StdJsonWriter jsonWriter_;

    Value keepTraceOnFailure(Value result, const StdJsonBase& side, ErrorRef* error);
};

}  // namespace velora::formats::json
