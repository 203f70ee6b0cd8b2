/*
 * Runs one regular-expression operation on a subject and keeps its results for the accessors.
 * run() checks the key pointers, measures the subject and resolves the range, then under the
 * cache's lock looks up the pattern, checks the arguments, binds the subject and performs the
 * operation. What goes wrong under the lock travels out in `status` and `delayed`;
 * reportAfterUnlocking() raises it, or else writes a replacement into the receiver. Results are
 * copied into members, so groups() and dictionaries() need no lock but must follow run().
 */
#include "formats/regex/RXRegexOperation.h"

#include <climits>

#include "formats/regex/RXFindAll.h"
#include "formats/regex/RXRegexCache.h"
#include "formats/regex/UTF16Conversion.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

constexpr const char* kCaptureNotValid = "The capture argument is not valid.";
constexpr const char* kKeysNull = "The keys argument is NULL.";
constexpr const char* kCapturesNull = "The captures argument is NULL.";
constexpr const char* kKeyNull = "The capture key (key %lu of %lu) is NULL.";
constexpr const char* kKeyCaptureNotValid = "The capture argument %d (capture %lu of %lu) for key '%@' is not valid.";

bool isDictionaryOp(RXRegexOp op) {
    return op == RXRegexOp::FirstDictionary || op == RXRegexOp::Dictionaries;
}

bool isFirstMatchOp(RXRegexOp op) {
    return op == RXRegexOp::FirstCaptures || op == RXRegexOp::FirstDictionary;
}

// With length 10, location 3 to the end becomes length 7. A start past the end gets a length too,
// but fits() then refuses it because of the location.
RXRange resolvedRange(RXRange range, std::size_t length) {
    if (range.length == RXRange::kToEnd) range.length = range.location <= length ? length - range.location : length;
    return range;
}

// Subtracting after the location check avoids the unsigned wrap that location + length could have.
// At length 10, location 8 with length 3 fails, as 3 > 2.
bool fits(RXRange range, std::size_t length) {
    return range.location <= length && range.length <= length - range.location;
}

}  // namespace

RXRegexOperation::RXRegexOperation(const RXCaller& caller, RXRegexOp op, std::string_view pattern,
                                   RXRegexOptions options, std::string_view subject, RXRange range, ErrorRef* error)
    : caller_(caller), op_(op), pattern_(pattern), options_(options), subject_(subject), range_(range), error_(error) {}

// Only the pointers are kept, so both arrays must live until dictionaries() has been called.
void RXRegexOperation::setKeys(const Value* keys, const int* captures, std::size_t count) {
    keys_ = keys;
    keyCaptures_ = captures;
    keyCount_ = count;
}

bool RXRegexOperation::run() {
    if (error_) *error_ = nullptr;
    checkBeforeLocking();
    // Ranges count UTF-16 units, not bytes, and the length must be known before an open-ended
    // range can be resolved.
    subjectLength_ = UTF16Conversion::length(subject_);
    range_ = resolvedRange(range_, subjectLength_);
    UErrorCode status = U_ZERO_ERROR;
    std::optional<RXException> delayed;
    RXRegexCache& cache = RXRegexCache::shared();
    {
        auto guard = cache.lock();
        runLocked(cache, status, delayed);
    }
    reportAfterUnlocking(status, delayed);
    return hasResult_;
}

void RXRegexOperation::checkBeforeLocking() const {
    if (!isDictionaryOp(op_)) return;
    if (!keys_) throw invalidArgument(kKeysNull);
    if (!keyCaptures_) throw invalidArgument(kCapturesNull);
}

void RXRegexOperation::runLocked(RXRegexCache& cache, UErrorCode& status, std::optional<RXException>& delayed) {
    RXCachedRegex* entry = cache.lookup(pattern_, options_, error_);
    // Runs even when the pattern did not compile, so a bad range is still raised then.
    delayed = checkArguments(entry);
    if (!entry || delayed) return;
    if (!cache.bind(*entry, subject_, subjectLength_, range_, delayed)) return;
    captureCount_ = entry->captureCount();
    perform(cache, *entry, status, delayed);
}

std::optional<RXException> RXRegexOperation::checkArguments(const RXCachedRegex* entry) const {
    if (!fits(range_, subjectLength_)) return RXException(RXException::kRange, RXRegexErrors::kRangeOutOfBounds);
    if (subjectLength_ >= static_cast<std::size_t>(INT_MAX)) return RXException(RXException::kRange, RXRegexErrors::kStringTooLong);
    if (!entry) return std::nullopt;
    const bool takesCapture = op_ == RXRegexOp::Range || op_ == RXRegexOp::MatchedStrings;
    // Capture 0 is the whole match, so a pattern with 2 captures accepts 0 to 2.
    if (takesCapture && (capture_ < 0 || capture_ > entry->captureCount())) {
        return RXException(RXException::kInvalidArgument, kCaptureNotValid);
    }
    if (isDictionaryOp(op_)) return checkKeys(*entry);
    return std::nullopt;
}

std::optional<RXException> RXRegexOperation::checkKeys(const RXCachedRegex& entry) const {
    for (std::size_t i = 0; i < keyCount_; ++i) {
        if (keys_[i].isNil()) {
            return RXException(RXException::kInvalidArgument, format(kKeyNull, i + 1, keyCount_));
        }
        if (keyCaptures_[i] < 0 || keyCaptures_[i] > entry.captureCount()) {
            return RXException(RXException::kInvalidArgument,
                               format(kKeyCaptureNotValid, keyCaptures_[i], i + 1, keyCount_, keys_[i]));
        }
    }
    return std::nullopt;
}

void RXRegexOperation::perform(RXRegexCache& cache, RXCachedRegex& entry, UErrorCode& status,
                               std::optional<RXException>& delayed) {
    switch (op_) {
    case RXRegexOp::Range:
        searchOnce(entry, status);
        return;
    case RXRegexOp::Replace:
        replaceInSubject(cache, entry, status);
        return;
    default: {
        RXFindAll findAll(range_, isFirstMatchOp(op_) ? 1 : RXFindAll::kAll, capture_);
        if (!findAll.collect(entry, op_, status, delayed)) return;
        ranges_ = findAll.ranges();
        // Must run under the lock: the units belong to the entry's binding, which another
        // operation may replace.
        buildPieces(entry);
        hasResult_ = true;
    }
    }
}

void RXRegexOperation::searchOnce(RXCachedRegex& entry, UErrorCode& status) {
    RXRange searched = range_;
    // No match still counts as a result, with matchRange_ left at not found.
    hasResult_ = true;
    if (!entry.searchRange(searched, false, status)) return;
    matchRange_ = capture_ == 0 ? entry.binding().lastMatchRange : entry.groupRange(capture_, status);
    if (U_FAILURE(status)) matchRange_ = RXRange::notFound();
}

void RXRegexOperation::replaceInSubject(RXRegexCache& cache, RXCachedRegex& entry, UErrorCode& status) {
    const std::u16string replacement = UTF16Conversion::toUTF16(*replacement_);
    const std::size_t length = subjectLength_;
    // A first guess at the size, meant to spare a second pass: 100 units with a 10-unit
    // replacement get 100 + 50 + 20 + 16 = 186.
    std::vector<UChar> out(length + length / 2 + 2 * replacement.size() + 16);
    int count = 0;
    int32_t written =
        entry.replaceAllMatches(replacement, out.data(), static_cast<int32_t>(out.size()), count, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(written) + 8);
        // ICU functions return at once when given a failing status, so it must be reset before the
        // second try with the larger buffer.
        status = U_ZERO_ERROR;
        written = entry.replaceAllMatches(replacement, out.data(), static_cast<int32_t>(out.size()), count, status);
    }
    // A warning ends here too, leaving count_ at -1 and no result, which reportAfterUnlocking()
    // turns into an error object.
    if (status != U_ZERO_ERROR) return;
    const bool unchanged = static_cast<std::size_t>(written) == length && count == 0;
    if (written == 0) {
        replaced_ = std::string();
    } else if (unchanged) {
        // With a receiver there is nothing to write back, so replaced_ stays unset and run()
        // returns false with a count of 0.
        if (!receiver_) replaced_ = std::string(subject_);
    } else {
        replaced_ = UTF16Conversion::toUTF8(out.data(), static_cast<std::size_t>(written));
    }
    count_ = count;
    hasResult_ = replaced_.has_value();
    // Done while the lock is still held, since the receiver itself changes only after unlocking.
    if (receiver_ && count > 0) cache.forgetSubject(entry, subject_);
}

void RXRegexOperation::buildPieces(const RXCachedRegex& entry) {
    const UChar* units = entry.binding().setToUniChar;
    pieces_.clear();
    pieces_.reserve(ranges_.size());
    for (const RXRange& range : ranges_) {
        pieces_.push_back(range.found() && range.length ? UTF16Conversion::toUTF8(units + range.location, range.length)
                                                        : std::string());
    }
}

void RXRegexOperation::reportAfterUnlocking(UErrorCode status, const std::optional<RXException>& delayed) {
    // A delayed exception takes precedence over an ICU failure.
    if (U_FAILURE(status) && !delayed) throw RXRegexErrors::icuException(std::string(pattern_), options_, status);
    if (delayed) RXRegexErrors::raiseDelayed(caller_, *delayed);
    if (receiver_ && count_ > 0 && status == U_ZERO_ERROR && replaced_) {
        // Both offsets are taken before the text changes, and turn UTF-16 positions into byte
        // positions: after a leading "é", unit 1 is byte 2.
        const std::size_t begin = UTF16Conversion::utf8Offset(*receiver_, range_.location);
        const std::size_t end = UTF16Conversion::utf8Offset(*receiver_, range_.end());
        receiver_->replace(begin, end - begin, *replaced_);
    }
    // ICU warnings are negative and failures were raised above, so this branch reports warnings
    // only.
    if (!hasResult_ && status < U_ZERO_ERROR && error_) {
        RXErrorContext context(pattern_, options_, status);
        context.subject = std::string(subject_);
        context.range = range_;
        if (replacement_) context.replacement = std::string(*replacement_);
        if (op_ == RXRegexOp::Replace) context.replacedCount = count_;
        *error_ = RXRegexErrors::error(context, RXRegexErrors::kUnexpectedICUError);
    }
}

std::vector<std::vector<std::string>> RXRegexOperation::groups() const {
    std::vector<std::vector<std::string>> groups;
    // With 2 captures each match takes 3 pieces, so 6 pieces give two lists, starting at 0 and 3.
    // This holds for operations that collect the match and all its captures.
    const std::size_t size = static_cast<std::size_t>(captureCount_) + 1;
    for (std::size_t first = 0; first < pieces_.size(); first += size) {
        groups.emplace_back(pieces_.begin() + first, pieces_.begin() + first + size);
    }
    return groups;
}

std::vector<DictRef> RXRegexOperation::dictionaries() const {
    std::vector<DictRef> dictionaries;
    const std::size_t size = static_cast<std::size_t>(captureCount_) + 1;
    for (std::size_t first = 0; first < ranges_.size(); first += size) {
        auto dictionary = Dict::make();
        for (std::size_t i = 0; i < keyCount_; ++i) {
            // checkKeys() has bounded the capture number, so the index stays within its match:
            // with 2 captures the second match starts at 3, and its capture 2 is index 5.
            const std::size_t index = first + static_cast<std::size_t>(keyCaptures_[i]);
            // The range decides, because the piece is "" both for an empty capture and for one
            // that took no part.
            if (ranges_[index].found()) dictionary->set(keys_[i].stringValue(), pieces_[index]);
        }
        dictionaries.push_back(dictionary);
    }
    return dictionaries;
}

RXException RXRegexOperation::invalidArgument(const std::string& message) const {
    return RXRegexErrors::argument(RXException::kInvalidArgument, caller_, message);
}

}  // namespace velora::formats::regex
