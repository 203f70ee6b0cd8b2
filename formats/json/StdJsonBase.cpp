/*
 * Chains errors into a trace and counts nesting for the reader and the writer.
 */
#include "formats/json/StdJsonBase.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {
const char* const kDepthExceeded = "Nested too deep";
}

void StdJsonBase::addErrorWithCode(std::int64_t code, std::string description) {
    errorTrace_.push_back(Error::make(kErrorDomain, code, std::move(description), newestError()));
}

bool StdJsonBase::enterLevel() {
    bool tooDeep = maxDepth_ != 0 && depth_ + 1 > maxDepth_;
    // A refused level is counted too: at a limit of 512 the 513th fails with depth_ at 513.
    ++depth_;
    if (tooDeep) addErrorWithCode(EDEPTH, kDepthExceeded);
    return !tooDeep;
}

}  // namespace velora::formats::json
