/*
 * Wraps one ICU expression and turns its text offsets into subject offsets. compile() or
 * cloneFrom() supplies the expression, the owner fills the binding, setRange() hands ICU the
 * wanted part, and searchRange(), groupRange() and replaceAllMatches() then work on that part. The
 * binding remembers the last search, which lets a repeated question be answered from memory and a
 * follow-on one continue with findNext.
 */
#include "formats/regex/RXCachedRegex.h"

#include "formats/regex/UTF16Conversion.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

// ICU needs a text pointer even for an empty text.
const UChar kEmptyText[1] = {0};

}  // namespace

RXCachedRegex::~RXCachedRegex() {
    closeRegex();
}

void RXCachedRegex::compile(std::string_view pattern, std::uint32_t hash, RXRegexOptions options,
                            UParseError& parseError, UErrorCode& status) {
    clear();
    regexString_.assign(pattern);
    regexHash_ = hash;
    options_ = options;
    const std::u16string units = UTF16Conversion::toUTF16(pattern);
    parseError.line = -1;
    parseError.offset = -1;
    parseError.preContext[0] = 0;
    parseError.postContext[0] = 0;
    icuRegex_ = uregex_open(reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                            options, &parseError, &status);
    if (U_SUCCESS(status)) captureCount_ = uregex_groupCount(icuRegex_, &status);
    if (U_FAILURE(status)) clear();
}

void RXCachedRegex::cloneFrom(const RXCachedRegex& other, UErrorCode& status) {
    clear();
    // The binding is not copied: clear() left the default one, so the clone has to be given its
    // own text before it searches.
    icuRegex_ = uregex_clone(other.icuRegex_, &status);
    if (U_FAILURE(status)) {
        closeRegex();
        return;
    }
    regexString_ = other.regexString_;
    regexHash_ = other.regexHash_;
    options_ = other.options_;
    captureCount_ = other.captureCount_;
}

void RXCachedRegex::clear() {
    clearSubject();
    closeRegex();
    regexString_.clear();
    regexHash_ = 0;
    options_ = 0;
}

void RXCachedRegex::clearSubject() {
    if (icuRegex_) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU keeps the pointer it was given and does not copy the text, so it is turned away from
        // the owner's buffer, which may go once the subject is unbound.
        uregex_setText(icuRegex_, kEmptyText, 0, &status);
    }
    binding_ = Binding{};
}

bool RXCachedRegex::matches(std::string_view pattern, RXRegexOptions options) const {
    // The handle is tested first because a cleared entry holds an empty pattern and options 0,
    // which would otherwise equal a request for just that.
    return icuRegex_ && options_ == options && regexString_ == pattern;
}

void RXCachedRegex::setRange(RXRange range, UErrorCode& status) {
    // A new operation may take over the last match, or continue after it,
    // when that match is not empty. After an empty one it starts afresh: an
    // empty match at the end of the text leaves nothing to continue, and
    // continuing would answer a repeated question with "no match".
    if (binding_.lastMatchRange.found() && binding_.lastMatchRange.length == 0) {
        binding_.lastFindRange = RXRange::notFound();
        binding_.lastMatchRange = RXRange::notFound();
    }
    if (range == binding_.setToRange) return;
    binding_.lastFindRange = RXRange::notFound();
    binding_.lastMatchRange = RXRange::notFound();
    binding_.setToRange = range;
    const UChar* text = range.length ? binding_.setToUniChar + range.location : kEmptyText;
    uregex_setText(icuRegex_, text, static_cast<int32_t>(range.length), &status);
    // Forgetting the part makes the next setRange() try again instead of taking this one as set.
    if (U_FAILURE(status)) binding_.setToRange = RXRange::notFound();
}

bool RXCachedRegex::searchRange(RXRange& range, bool update, UErrorCode& status) {
    auto& b = binding_;
    // The remembered answer serves for the same range, be it a match or a miss; only an empty
    // match is searched again.
    const bool reuse = range == b.lastFindRange && (b.lastMatchRange.length != 0 || !b.lastMatchRange.found());
    if (!reuse) {
        // With the part {5, 10} and a match {7, 2}, the next range is {9, 6}: 9 is
        // nextSearchStart(), so findNext goes on. Any other start is made relative to the part,
        // for instance 12 - 5 = 7.
        const bool continues = b.lastMatchRange.found() && range.location == nextSearchStart(b.lastMatchRange);
        b.lastFindRange = range;
        const bool found =
            continues ? uregex_findNext(icuRegex_, &status)
                      : uregex_find(icuRegex_, static_cast<int32_t>(range.location - b.setToRange.location), &status);
        b.lastMatchRange = RXRange::notFound();
        if (found && U_SUCCESS(status)) {
            b.lastMatchRange = icuRange(uregex_start(icuRegex_, 0, &status), uregex_end(icuRegex_, 0, &status));
        }
    }
    const bool found = U_SUCCESS(status) && b.lastMatchRange.found();
    if (!update) return found;
    if (found) {
        const std::size_t end = range.end();
        range.location = nextSearchStart(b.lastMatchRange);
        range.length = end - range.location;
    } else {
        b.lastFindRange = RXRange::notFound();
        b.lastMatchRange = RXRange::notFound();
        range = {range.end(), 0};
    }
    return found;
}

RXRange RXCachedRegex::groupRange(int group, UErrorCode& status) {
    const int32_t start = uregex_start(icuRegex_, group, &status);
    const int32_t end = uregex_end(icuRegex_, group, &status);
    if (U_FAILURE(status)) return RXRange::notFound();
    return icuRange(start, end);
}

std::int32_t RXCachedRegex::replaceAllMatches(const std::u16string& replacement, UChar* out, std::int32_t capacity,
                                              int& count, UErrorCode& status) {
    binding_.lastMatchRange = RXRange::notFound();
    binding_.lastFindRange = RXRange::notFound();
    count = 0;
    uregex_reset(icuRegex_, 0, &status);
    if (status == U_INDEX_OUTOFBOUNDS_ERROR) status = U_ZERO_ERROR;
    const auto* templateUnits = reinterpret_cast<const UChar*>(replacement.data());
    const auto templateLength = static_cast<int32_t>(replacement.size());
    UChar* cursor = out;
    int32_t remaining = capacity;
    int32_t needed = 0;
    bool overflowed = false;
    while (U_SUCCESS(status) && uregex_findNext(icuRegex_, &status)) {
        needed += uregex_appendReplacement(icuRegex_, templateUnits, templateLength, &cursor, &remaining, &status);
        ++count;
        // ICU's search does nothing once the status is a failure, so the overflow is noted and
        // cleared; the loop then goes on counting matches and adding up the needed length.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            overflowed = true;
            status = U_ZERO_ERROR;
        }
    }
    if (U_FAILURE(status)) return needed;
    needed += uregex_appendTail(icuRegex_, &cursor, &remaining, &status);
    // A result that fits without its terminator counts as overflow too: 10 units need a capacity
    // of 11.
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING) {
        overflowed = true;
        status = U_ZERO_ERROR;
    }
    if (overflowed && U_SUCCESS(status)) status = U_BUFFER_OVERFLOW_ERROR;
    return needed;
}

void RXCachedRegex::closeRegex() {
    if (icuRegex_) uregex_close(icuRegex_);
    icuRegex_ = nullptr;
    captureCount_ = -1;
}

RXRange RXCachedRegex::icuRange(std::int32_t start, std::int32_t end) const {
    if (start < 0) return RXRange::notFound();
    return {static_cast<std::size_t>(start) + binding_.setToRange.location, static_cast<std::size_t>(end - start)};
}

std::size_t RXCachedRegex::nextSearchStart(RXRange match) const {
    // After an empty match at 7 the next range starts at 8, in step with findNext, which also
    // moves on past an empty match; at the end of the part there is no unit to step over.
    const bool stepOver = match.length == 0 && match.end() < binding_.setToRange.end();
    return match.end() + (stepOver ? 1 : 0);
}

}  // namespace velora::formats::regex
