#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXException.h"
#include "formats/regex/RXUTF16Buffer.h"
#include "platform/foundation/Error.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// A private clone of a cached expression bound to a private copy of the
// subject, so that matching runs without the cache's lock and a block may use
// regular expressions itself or change the original subject. The cache's
// lock is held only while the expression is found and cloned.
class RXBlockEnumerationHelper {
public:
    // nullptr when the pattern does not compile (the compile error goes to
    // `error`) or ICU refuses the clone or the text; an ICU error raises the
    // library's exception, an ICU warning gives an error object.
    static std::unique_ptr<RXBlockEnumerationHelper> make(std::string_view pattern, RXRegexOptions options,
                                                          std::string_view subject, std::size_t subjectLength,
                                                          RXRange range, ErrorRef* error);

    RXCachedRegex& cachedRegex() { return cachedRegex_; }
    const UChar* uniChar() const { return buffer_.uniChar(); }
    const std::string& subject() const { return buffer_.string(); }

private:
    RXCachedRegex cachedRegex_;
    RXUTF16Buffer buffer_;

    bool cloneFromCache(std::string_view pattern, RXRegexOptions options, ErrorRef* error, UErrorCode& status);
    void bindCopy(std::string_view subject, std::size_t subjectLength, RXRange range, UErrorCode& status);
};

}  // namespace velora::formats::regex
