#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXRegexErrors.h"
#include "formats/regex/RXRegexOp.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// Enumeration options of the block operations.
using RXRegexEnumerationOptions = std::uint32_t;

// A block receives the number of captured entries (entry 0 is the whole match,
// or the piece when splitting), their strings (empty with
// kNoCapturedStrings), their ranges, and a stop flag it may set.
using RXEnumerationBlock =
    std::function<void(std::int64_t captureCount, std::span<const std::string> capturedStrings,
                       std::span<const RXRange> capturedRanges, bool& stop)>;
// As above; answers the replacement text of the match, or nothing to delete it.
using RXReplacementBlock =
    std::function<std::optional<std::string>(std::int64_t captureCount, std::span<const std::string> capturedStrings,
                                             std::span<const RXRange> capturedRanges, bool& stop)>;

// Runs a block for every match or piece of a subject. Matching runs on a
// private clone and copy (RXBlockEnumerationHelper), never under the cache's
// lock, so a block may use regular expressions or change the subject's owner.
// Blocks run on the caller's thread.
class RXBlockEnumeration {
public:
    // The block gets no captured strings, only ranges.
    static constexpr RXRegexEnumerationOptions kNoCapturedStrings = 0x200;
    // Replacement only: the platform released the block's result at once;
    // strings are values here, so it changes nothing.
    static constexpr RXRegexEnumerationOptions kReleaseStringReturnedByReplacementBlock = 0x400;
    // Captured strings are reused for every match and valid only during the call.
    static constexpr RXRegexEnumerationOptions kCapturedStringsReused = 0x800;

    struct Outcome {
        bool completed = false;
        // Matches handed to the block; -1 when the run failed.
        std::int64_t count = -1;
        std::optional<std::string> replaced;
        // The subject range after resolving "to the end".
        RXRange range;
    };

    RXBlockEnumeration(const RXCaller& caller, RXRegexOp op, std::string_view pattern, RXRegexOptions options,
                       std::string_view subject, RXRange range, RXRegexEnumerationOptions enumerationOptions,
                       ErrorRef* error);

    Outcome enumerate(const RXEnumerationBlock& block);
    Outcome replace(const RXReplacementBlock& block);

private:
    using PassHandler = std::function<void(std::int64_t, std::span<const std::string>, std::span<const RXRange>,
                                           bool&)>;

    RXCaller caller_;
    RXRegexOp op_;
    std::string_view pattern_;
    RXRegexOptions options_;
    std::string_view subject_;
    RXRange range_;
    RXRegexEnumerationOptions enumerationOptions_;
    ErrorRef* error_;

    void checkArguments(bool replacing, std::size_t subjectLength);
    // Runs the passes; a replacement appends the text between matches to `replaced`.
    Outcome run(bool replacing, const PassHandler& handler, std::string* replaced);
    void reportFailure(const Outcome& outcome, bool replacing, const std::string& subject, UErrorCode status);
};

}  // namespace velora::formats::regex
