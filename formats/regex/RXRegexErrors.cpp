/*
 * Turns the facts in an RXErrorContext into user information and wraps that in either an Error
 * object or an RXException. userInfo() is the shared base: error() adds a description to its
 * dictionary, and icuException() passes it on with a formatted reason. Exceptions that name the
 * public operation get their prefix from reasonFor(), through argument() at once or through
 * raiseDelayed() after the cache's lock is released.
 */
#include "formats/regex/RXRegexErrors.h"

#include <unicode/ustring.h>

#include "formats/regex/UTF16Conversion.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Format.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

constexpr const char* kReasonFormat = "*** %c[%@ %@]: %@";
constexpr const char* kReceiverClass = "RXRegexAdditions";
constexpr const char* kIcuExceptionFormat = "ICU regular expression error #%d, %s.";
constexpr const char* kPositionedFailureFormat = "The error %@ occurred at line %d, column %d: %@<<HERE>>%@";
constexpr const char* kFailureFormat = "The error %@ occurred.";

// A null parse error and a line of -1 both count as having no position, so the context arrays are
// read only when a position was set.
bool hasPosition(const UParseError* parseError) {
    return parseError && parseError->line != -1;
}

// Needs a NUL-terminated array, since u_strlen() finds the end.
std::string contextText(const UChar* units) {
    return UTF16Conversion::toUTF8(units, static_cast<std::size_t>(u_strlen(units)));
}

}  // namespace

DictRef RXRegexErrors::userInfo(const RXErrorContext& context) {
    auto info = Dict::make();
    info->set(kRegexKey, context.regex);
    info->set(kRegexOptionsKey, context.options);
    info->set(kErrorCodeKey, static_cast<int>(context.status));
    info->set(kErrorNameKey, u_errorName(context.status));
    // Tests for presence, not content: a subject that is an empty string is still recorded, while
    // an unset one leaves its key out.
    if (context.subject) info->set(kSubjectStringKey, *context.subject);
    if (context.range) info->set(kSubjectRangeKey, Array::make({context.range->location, context.range->length}));
    if (context.replacement) info->set(kReplacementStringKey, *context.replacement);
    if (context.replaced) info->set(kReplacedStringKey, *context.replaced);
    if (context.replacedCount) info->set(kReplacedCountKey, *context.replacedCount);
    if (context.enumerationOptions) info->set(kEnumerationOptionsKey, *context.enumerationOptions);
    if (hasPosition(context.parseError)) {
        info->set(kLineKey, context.parseError->line);
        info->set(kOffsetKey, context.parseError->offset);
        info->set(kPreContextKey, contextText(context.parseError->preContext));
        info->set(kPostContextKey, contextText(context.parseError->postContext));
    }
    info->set(Error::kLocalizedFailureReasonKey, failureReason(context));
    return info;
}

ErrorRef RXRegexErrors::error(const RXErrorContext& context, const std::string& description) {
    auto info = userInfo(context);
    // userInfo() makes a new dictionary per call, so adding the description touches no other
    // error.
    info->set(Error::kLocalizedDescriptionKey, description);
    return std::make_shared<const Error>(kDomain, context.status, info);
}

RXException RXRegexErrors::icuException(const std::string& regex, RXRegexOptions options, UErrorCode status) {
    // No subject, range or parse error is set here, so the user information holds just the
    // pattern, options, status and the short failure reason.
    const RXErrorContext context(regex, options, status);
    return RXException(RXException::kICURegex, format(kIcuExceptionFormat, static_cast<int>(status), u_errorName(status)),
                       userInfo(context));
}

RXException RXRegexErrors::argument(const char* name, const RXCaller& caller, const std::string& message) {
    return RXException(name, reasonFor(caller, message));
}

void RXRegexErrors::raiseDelayed(const RXCaller& caller, const RXException& delayed) {
    // The name and user information carry over and only the reason is rebuilt with the prefix. An
    // exception from argument() already has the prefix and would get it twice.
    throw RXException(delayed.name(), reasonFor(caller, delayed.reason()), delayed.userInfo());
}

RXException RXRegexErrors::assertion(const std::string& description, const char* function, const char* file,
                                     int line) {
    auto info = Dict::make({{"description", description},
                            {"function", function},
                            {"file", file},
                            {"line", static_cast<std::int64_t>(line)},
                            {"exceptionName", RXException::kInternalInconsistency}});
    return RXException(RXException::kInternalInconsistency, description, info);
}

std::string RXRegexErrors::failureReason(const RXErrorContext& context) {
    const char* name = u_errorName(context.status);
    if (!hasPosition(context.parseError)) return format(kFailureFormat, name);
    return format(kPositionedFailureFormat, name, context.parseError->line, context.parseError->offset,
                  contextText(context.parseError->preContext), contextText(context.parseError->postContext));
}

// Kind '-', selector "split" and message "Bad" give "*** -[RXRegexAdditions split]: Bad".
std::string RXRegexErrors::reasonFor(const RXCaller& caller, const std::string& message) {
    return format(kReasonFormat, caller.kind, kReceiverClass, caller.selector, message);
}

}  // namespace velora::formats::regex
