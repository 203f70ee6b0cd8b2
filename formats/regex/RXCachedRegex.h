#pragma once

#include <unicode/uregex.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/regex/RXRange.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

class RXUTF16Buffer;

// ICU compile flags, passed to ICU unchanged.
using RXRegexOptions = std::uint32_t;

// One compiled expression and the subject bound to it. The bound text is not
// owned: it lives in an RXUTF16Buffer that the owner keeps alive while bound.
// Not thread-safe; the owner serialises every use.
class RXCachedRegex {
public:
    // The subject currently handed to ICU.
    struct Binding {
        bool bound = false;
        std::uint32_t setToHash = 0;
        std::size_t setToLength = 0;
        const UChar* setToUniChar = nullptr;
        RXRange setToRange = RXRange::notFound();
        RXRange lastFindRange = RXRange::notFound();
        RXRange lastMatchRange = RXRange::notFound();
        RXUTF16Buffer* buffer = nullptr;
    };

    RXCachedRegex() = default;
    ~RXCachedRegex();
    RXCachedRegex(const RXCachedRegex&) = delete;
    RXCachedRegex& operator=(const RXCachedRegex&) = delete;

    // Compiles `pattern`; on failure the entry stays without an expression and
    // `parseError` and `status` tell why.
    void compile(std::string_view pattern, std::uint32_t hash, RXRegexOptions options, UParseError& parseError,
                 UErrorCode& status);
    // Takes a private clone of another entry's expression.
    void cloneFrom(const RXCachedRegex& other, UErrorCode& status);
    // Unbinds the subject and forgets the expression.
    void clear();
    // Unbinds the subject, leaving the expression.
    void clearSubject();

    bool compiled() const { return icuRegex_ != nullptr; }
    bool matches(std::string_view pattern, RXRegexOptions options) const;

    const std::string& regexString() const { return regexString_; }
    std::uint32_t regexHash() const { return regexHash_; }
    RXRegexOptions options() const { return options_; }
    int captureCount() const { return captureCount_; }
    Binding& binding() { return binding_; }
    const Binding& binding() const { return binding_; }

    // Hands ICU the part `range` of the bound text when it differs from the
    // part it has; forgets the last search then. A new operation calls it
    // before its first search.
    void setRange(RXRange range, UErrorCode& status);
    // Finds the next match in `range` (which ends where the bound part ends).
    // With `update`, `range` moves past the match, or becomes empty at its end.
    bool searchRange(RXRange& range, bool update, UErrorCode& status);
    // Range of a group of the last match in subject units; not found when the
    // group took no part.
    RXRange groupRange(int group, UErrorCode& status);
    // Replaces every match of the bound part by `replacement` (ICU template
    // syntax) into `out`; answers the units needed for the whole result and
    // counts the matches. Overflow of `out` ends as U_BUFFER_OVERFLOW_ERROR.
    std::int32_t replaceAllMatches(const std::u16string& replacement, UChar* out, std::int32_t capacity,
                                   int& count, UErrorCode& status);

private:
    std::string regexString_;
    std::uint32_t regexHash_ = 0;
    RXRegexOptions options_ = 0;
    URegularExpression* icuRegex_ = nullptr;
    int captureCount_ = -1;
    Binding binding_;

    void closeRegex();
    RXRange icuRange(std::int32_t start, std::int32_t end) const;
    std::size_t nextSearchStart(RXRange match) const;
};

}  // namespace velora::formats::regex
