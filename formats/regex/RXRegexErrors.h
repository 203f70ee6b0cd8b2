#pragma once

#include <unicode/parseerr.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXException.h"
#include "platform/foundation/Error.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// The public operation an exception is raised for: '+' for an operation of
// the class, '-' for one on a string.
struct RXCaller {
    char kind;
    const char* selector;
};

// What an error object or exception of the library tells about the failed
// operation; absent parts are left out of the user information.
struct RXErrorContext {
    RXErrorContext(std::string_view regex, RXRegexOptions options, UErrorCode status)
        : regex(regex), options(options), status(status) {}

    std::string regex;
    RXRegexOptions options;
    UErrorCode status;
    std::optional<std::string> subject;
    std::optional<RXRange> range;
    std::optional<std::string> replacement;
    std::optional<std::string> replaced;
    std::optional<std::int64_t> replacedCount;
    std::optional<std::uint32_t> enumerationOptions;
    const UParseError* parseError = nullptr;
};

// The error objects and exceptions of the regular-expression library.
class RXRegexErrors {
public:
    static constexpr const char* kDomain = "RXICURegexErrorDomain";
    static constexpr const char* kRegexKey = "RXICURegexRegex";
    static constexpr const char* kRegexOptionsKey = "RXICURegexRegexOptions";
    static constexpr const char* kErrorCodeKey = "RXICURegexErrorCode";
    static constexpr const char* kErrorNameKey = "RXICURegexErrorName";
    static constexpr const char* kSubjectStringKey = "RXICURegexSubjectString";
    static constexpr const char* kSubjectRangeKey = "RXICURegexSubjectRange";
    static constexpr const char* kReplacementStringKey = "RXICURegexReplacementString";
    static constexpr const char* kReplacedStringKey = "RXICURegexReplacedString";
    static constexpr const char* kReplacedCountKey = "RXICURegexReplacedCount";
    static constexpr const char* kEnumerationOptionsKey = "RXICURegexEnumerationOptions";
    static constexpr const char* kLineKey = "RXICURegexLine";
    static constexpr const char* kOffsetKey = "RXICURegexOffset";
    static constexpr const char* kPreContextKey = "RXICURegexPreContext";
    static constexpr const char* kPostContextKey = "RXICURegexPostContext";

    static constexpr const char* kCompileFailed = "There was an error compiling the regular expression.";
    static constexpr const char* kUnexpectedICUError = "The ICU library returned an unexpected error.";
    static constexpr const char* kUnexpectedError = "An unexpected error occurred.";
    static constexpr const char* kRangeOutOfBounds = "Range or index out of bounds.";
    static constexpr const char* kStringTooLong = "String length exceeds INT_MAX.";

    static DictRef userInfo(const RXErrorContext& context);
    // An error of the library's domain whose code is the context's status.
    static ErrorRef error(const RXErrorContext& context, const std::string& description);
    static RXException icuException(const std::string& regex, RXRegexOptions options, UErrorCode status);
    // An argument exception whose reason names the public operation.
    static RXException argument(const char* name, const RXCaller& caller, const std::string& message);
    // An exception made under the lock, raised once the lock is released, with
    // the public operation named in its reason.
    [[noreturn]] static void raiseDelayed(const RXCaller& caller, const RXException& delayed);
    // A broken internal rule, reported as the platform's assertion handler
    // does, with the caller's place. (The compiler built-ins serve where the
    // standard library's source_location needs a newer compiler.)
    static RXException assertion(const std::string& description, const char* function = __builtin_FUNCTION(),
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE());

private:
    static std::string failureReason(const RXErrorContext& context);
    static std::string reasonFor(const RXCaller& caller, const std::string& message);
};

}  // namespace velora::formats::regex
