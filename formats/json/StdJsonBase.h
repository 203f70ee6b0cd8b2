#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// Common state of the small JSON reader and writer: the error trace of the last
// operation and the nesting limit. An instance belongs to one thread.
class StdJsonBase {
public:
    static constexpr const char* kErrorDomain = "org.quorvend.JSON.ErrorDomain";
    static constexpr std::uint32_t kDefaultMaxDepth = 512;

    enum ErrorCode : std::int64_t {
        EUNSUPPORTED = 1,
        EPARSENUM = 2,
        EPARSE = 3,
        EFRAGMENT = 4,
        ECTRL = 5,
        EUNICODE = 6,
        EDEPTH = 7,
        EESCAPE = 8,
        ETRAILCOMMA = 9,
        ETRAILGARBAGE = 10,
        EEOF = 11,
        EINPUT = 12,
    };

    virtual ~StdJsonBase() = default;

    // 0 means no limit.
    std::uint32_t maxDepth() const { return maxDepth_; }
    virtual void setMaxDepth(std::uint32_t depth) { maxDepth_ = depth; }

    // Oldest first; empty until the first error of the last operation.
    const std::vector<ErrorRef>& errorTrace() const { return errorTrace_; }
    // Each new error carries the previous newest one as its underlying error.
    void addErrorWithCode(std::int64_t code, std::string description);
    void clearErrorTrace() { errorTrace_.clear(); }
    ErrorRef newestError() const { return errorTrace_.empty() ? nullptr : errorTrace_.back(); }

protected:
    std::uint32_t depth_ = 0;

    // Counts one level up; false (with the nesting error) past the limit.
    bool enterLevel();
    void leaveLevel() { --depth_; }
    void replaceErrorTrace(std::vector<ErrorRef> trace) { errorTrace_ = std::move(trace); }

private:
    std::uint32_t maxDepth_ = kDefaultMaxDepth;
    std::vector<ErrorRef> errorTrace_;
};

}  // namespace velora::formats::json
