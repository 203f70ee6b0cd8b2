#pragma once

#include "platform/foundation/Exception.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// An exception raised by the regular-expression library: one of the platform's
// named exceptions for bad arguments, or "RXICURegexException" for a failure
// inside ICU.
class RXException : public Exception {
public:
    static constexpr const char* kInvalidArgument = NSInvalidArgumentException;
    static constexpr const char* kInternalInconsistency = NSInternalInconsistencyException;
    static constexpr const char* kRange = NSRangeException;
    static constexpr const char* kICURegex = "RXICURegexException";

    using Exception::Exception;
};

}  // namespace velora::formats::regex
