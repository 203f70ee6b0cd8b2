/*
 * Prepares one pattern and one subject for a block enumeration. make() first clones the compiled
 * expression out of the shared cache, then bindCopy() fills the helper's own UTF-16 buffer and
 * points the clone at it. One UErrorCode runs through both steps, so a failing clone skips the
 * binding and is dealt with at the end.
 */
#include "formats/regex/RXBlockEnumerationHelper.h"

#include "formats/regex/RXRegexCache.h"
#include "formats/regex/RXRegexErrors.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

std::unique_ptr<RXBlockEnumerationHelper> RXBlockEnumerationHelper::make(std::string_view pattern,
                                                                         RXRegexOptions options,
                                                                         std::string_view subject,
                                                                         std::size_t subjectLength, RXRange range,
                                                                         ErrorRef* error) {
    auto helper = std::make_unique<RXBlockEnumerationHelper>();
    UErrorCode status = U_ZERO_ERROR;
    // False with a good status means the cache had no entry to give, and lookup() was handed
    // `error`; false with a bad one goes on to the throw.
    if (!helper->cloneFromCache(pattern, options, error, status) && U_SUCCESS(status)) return nullptr;
    if (U_SUCCESS(status)) helper->bindCopy(subject, subjectLength, range, status);
    if (U_FAILURE(status)) throw RXRegexErrors::icuException(std::string(pattern), options, status);
    if (status != U_ZERO_ERROR) {
        if (error) {
            *error = RXRegexErrors::error(RXErrorContext(pattern, options, status), RXRegexErrors::kUnexpectedICUError);
        }
        return nullptr;
    }
    return helper;
}

bool RXBlockEnumerationHelper::cloneFromCache(std::string_view pattern, RXRegexOptions options, ErrorRef* error,
                                              UErrorCode& status) {
    RXRegexCache& cache = RXRegexCache::shared();
    auto guard = cache.lock();
    const RXCachedRegex* entry = cache.lookup(pattern, options, error);
    if (!entry) return false;
    cachedRegex_.cloneFrom(*entry, status);
    return U_SUCCESS(status);
}

void RXBlockEnumerationHelper::bindCopy(std::string_view subject, std::size_t subjectLength, RXRange range,
                                        UErrorCode& status) {
    const std::uint32_t hash = RXRegexCache::hashOf(subject);
    buffer_.fill(subject, hash);
    auto& binding = cachedRegex_.binding();
    // setRange() takes its text from setToUniChar, so the buffer is filled and these fields are
    // set before it runs.
    binding.bound = true;
    binding.setToHash = hash;
    binding.setToLength = subjectLength;
    binding.setToUniChar = buffer_.uniChar();
    binding.buffer = &buffer_;
    cachedRegex_.setRange(range, status);
}

}  // namespace velora::formats::regex
