/*
 * Steps through the matches or pieces of a subject and hands each to a caller's block, either just
 * to enumerate them or to build replaced text. Both entries wrap the block in a handler and share
 * one run, which checks the arguments, gets a private regex and UTF-16 copy from the helper, and
 * loops until nothing more is found or the block sets stop. Invalid arguments throw, while a
 * failure to prepare or match leaves the outcome not completed and is reported through the error
 * pointer.
 */
#include "formats/regex/RXBlockEnumeration.h"

#include <climits>
#include <vector>

#include "formats/regex/RXBlockEnumerationHelper.h"
#include "formats/regex/RXFindAll.h"
#include "formats/regex/UTF16Conversion.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

constexpr const char* kOptionsNotValid = "The RXRegexEnumerationOptions argument is not valid.";

constexpr RXRegexEnumerationOptions kValidOptions = RXBlockEnumeration::kNoCapturedStrings |
                                                    RXBlockEnumeration::kReleaseStringReturnedByReplacementBlock |
                                                    RXBlockEnumeration::kCapturedStringsReused;

// Ranges count UTF-16 units, not UTF-8 bytes. A group that took no part in the match and one that
// matched nothing both give an empty string; only the ranges tell them apart.
std::string textOf(const UChar* units, RXRange range) {
    return range.found() && range.length ? UTF16Conversion::toUTF8(units + range.location, range.length)
                                         : std::string();
}

}  // namespace

// The pattern and subject are kept as views and the error as a plain pointer, so the caller's
// objects must live until the run is over.
RXBlockEnumeration::RXBlockEnumeration(const RXCaller& caller, RXRegexOp op, std::string_view pattern,
                                       RXRegexOptions options, std::string_view subject, RXRange range,
                                       RXRegexEnumerationOptions enumerationOptions, ErrorRef* error)
    : caller_(caller),
      op_(op),
      pattern_(pattern),
      options_(options),
      subject_(subject),
      range_(range),
      enumerationOptions_(enumerationOptions),
      error_(error) {}

RXBlockEnumeration::Outcome RXBlockEnumeration::enumerate(const RXEnumerationBlock& block) {
    return run(false,
               [&](std::int64_t count, std::span<const std::string> strings, std::span<const RXRange> ranges,
                   bool& stop) {
                   block(count, strings, ranges, stop);
               },
               nullptr);
}

RXBlockEnumeration::Outcome RXBlockEnumeration::replace(const RXReplacementBlock& block) {
    std::string replaced;
    return run(true,
               [&](std::int64_t count, std::span<const std::string> strings, std::span<const RXRange> ranges,
                   bool& stop) {
                   // An empty optional appends nothing, which deletes the match, since run() has
                   // added only the text before it.
                   if (auto replacement = block(count, strings, ranges, stop)) replaced += *replacement;
               },
               &replaced);
}

void RXBlockEnumeration::checkArguments(bool replacing, std::size_t subjectLength) {
    const auto options = enumerationOptions_;
    const bool exclusive = (options & kNoCapturedStrings) && (options & kCapturedStringsReused);
    const bool replaceOnly = !replacing && (options & kReleaseStringReturnedByReplacementBlock);
    if ((options & ~kValidOptions) || exclusive || replaceOnly) {
        throw RXRegexErrors::argument(RXException::kInvalidArgument, caller_, kOptionsNotValid);
    }
    // Subtracting instead of adding location and length avoids overflow, and the first test keeps
    // the subtraction from wrapping. For a subject of 10 units, location 8 with length 3 fails
    // because 3 > 2.
    if (range_.location > subjectLength || range_.length > subjectLength - range_.location) {
        throw RXRegexErrors::argument(RXException::kRange, caller_, RXRegexErrors::kRangeOutOfBounds);
    }
    if (subjectLength >= static_cast<std::size_t>(INT_MAX)) {
        throw RXRegexErrors::argument(RXException::kRange, caller_, RXRegexErrors::kStringTooLong);
    }
}

RXBlockEnumeration::Outcome RXBlockEnumeration::run(bool replacing, const PassHandler& handler,
                                                     std::string* replaced) {
    // Cleared before the checks, so an error found later stems from this run, and an invalid
    // argument throws with the error left null.
    if (error_) *error_ = nullptr;
    const std::size_t length = UTF16Conversion::length(subject_);
    // "To the end" is resolved before the range check, which would reject its marker length. A
    // location past the end is left alone, as the subtraction would wrap, and the check then
    // throws.
    if (range_.length == RXRange::kToEnd && range_.location <= length) range_.length = length - range_.location;
    checkArguments(replacing, length);
    Outcome outcome;
    outcome.range = range_;
    UErrorCode status = U_ZERO_ERROR;
    auto helper = RXBlockEnumerationHelper::make(pattern_, options_, subject_, length, range_, error_);
    if (!helper) {
        reportFailure(outcome, replacing, std::string(subject_), status);
        return outcome;
    }
    const UChar* units = helper->uniChar();
    const bool withStrings = !(enumerationOptions_ & kNoCapturedStrings);
    const bool reuseStrings = enumerationOptions_ & kCapturedStringsReused;
    RXFindAll findAll(range_, 1);
    std::optional<RXException> delayed;
    std::vector<std::string> strings;
    std::int64_t count = 0;
    std::size_t previousEnd = range_.location;
    bool failed = false;
    for (bool stop = false; !stop;) {
        if (!findAll.collect(helper->cachedRegex(), op_, status, delayed)) {
            failed = true;
            break;
        }
        const auto& ranges = findAll.ranges();
        if (ranges.empty()) break;
        // A pass that found only the split tail hands the tail.
        const std::size_t passCount = std::max<std::size_t>(ranges.size() - findAll.splitTailRanges(), 1);
        // The gap before the match must be appended before the handler adds the replacement.
        // Replacing digits by "X" in "a1b2" appends "a", "X", "b", "X", while previousEnd goes
        // from 0 to 2 to 4.
        if (replaced) replaced->append(textOf(units, {previousEnd, ranges[0].location - previousEnd}));
        if (withStrings) {
            // Without reuse each pass starts from a fresh vector; with it the strings are
            // overwritten in place. Either way the block must copy a string it wants to keep after
            // the call.
            if (!reuseStrings) strings = std::vector<std::string>();
            strings.resize(passCount);
            for (std::size_t i = 0; i < passCount; ++i) strings[i] = textOf(units, ranges[i]);
        }
        const std::span<const std::string> stringSpan =
            withStrings ? std::span<const std::string>(strings.data(), passCount) : std::span<const std::string>();
        previousEnd = ranges[0].end();
        handler(static_cast<std::int64_t>(passCount), stringSpan, std::span(ranges.data(), passCount), stop);
        // Moves on only after the handler is done, because the span it receives points into the
        // finder's own ranges.
        findAll.continueWithRemaining();
        ++count;
    }
    // A delayed exception is dealt with before the outcome is filled in and before a failure is
    // reported.
    if (delayed) RXRegexErrors::raiseDelayed(caller_, *delayed);
    if (!failed) {
        outcome.completed = true;
        outcome.count = count;
        if (replaced) {
            // Adds the text after the last match, including any matches not visited because the
            // block set stop. Without a match the range is returned unchanged. Text outside the
            // range is not part of the result.
            if (count > 0) replaced->append(textOf(units, {previousEnd, range_.end() - previousEnd}));
            outcome.replaced = count > 0 ? *replaced : textOf(units, range_);
        }
    }
    // Uses the helper's copy of the subject, since a block may have changed the original by now.
    if (failed || (replacing && !outcome.replaced)) reportFailure(outcome, replacing, helper->subject(), status);
    return outcome;
}

void RXBlockEnumeration::reportFailure(const Outcome& outcome, bool replacing, const std::string& subject,
                                       UErrorCode status) {
    // Keeps an error already set, such as one from making the helper, as it is more specific than
    // the general one built below.
    if (!error_ || *error_) return;
    RXErrorContext context(pattern_, options_, status);
    context.subject = subject;
    context.range = range_;
    context.enumerationOptions = enumerationOptions_;
    if (replacing) {
        context.replacedCount = outcome.count;
        context.replaced = outcome.replaced;
    }
    *error_ = RXRegexErrors::error(context, RXRegexErrors::kUnexpectedError);
}

}  // namespace velora::formats::regex
