/*
 * Passes texts to the parser and containers to the writer, then sends each result through one
 * check that tells failure by a nil value.
 */
#include "formats/json/StdJSON.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// The call reaches this class's own override, since both members are built by now, so all three
// limits start equal.
StdJSON::StdJSON() { setMaxDepth(kDefaultMaxDepth); }

void StdJSON::setMaxDepth(std::uint32_t depth) {
    StdJsonBase::setMaxDepth(depth);
    jsonParser_.setMaxDepth(depth);
    jsonWriter_.setMaxDepth(depth);
}

Value StdJSON::objectWithString(const Value& text) { return objectWithString(text, nullptr); }

Value StdJSON::objectWithString(const Value& text, ErrorRef* error) {
    return keepTraceOnFailure(jsonParser_.objectWithString(text), jsonParser_, error);
}

Value StdJSON::stringWithObject(const Value& object) { return stringWithObject(object, nullptr); }

Value StdJSON::stringWithObject(const Value& object, ErrorRef* error) {
    return keepTraceOnFailure(jsonWriter_.stringWithObject(object), jsonWriter_, error);
}

Value StdJSON::keepTraceOnFailure(Value result, const StdJsonBase& side, ErrorRef* error) {
    if (result.isNil()) {
        // The trace is taken over first, because newestError() reads this object's trace and not
        // that of side.
        replaceErrorTrace(side.errorTrace());
        if (error) *error = newestError();
    }
    return result;
}

}  // namespace velora::formats::json
