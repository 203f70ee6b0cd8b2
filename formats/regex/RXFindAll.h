#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXException.h"
#include "formats/regex/RXRegexOp.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// Collects the ranges of the matches (and captures, or split pieces) of an
// entry's bound text within a find range, up to a number of matches.
class RXFindAll {
public:
    static constexpr std::size_t kAll = std::numeric_limits<int>::max();

    RXFindAll(RXRange findRange, std::size_t mostToFind, int capture = 0)
        : findRange_(findRange), remainingRange_(findRange), mostToFind_(mostToFind), capture_(capture) {}

    // Collects from the current find range. False on an ICU error (in
    // `status`) or an operation that collects nothing (in `delayed`).
    bool collect(RXCachedRegex& entry, RXRegexOp op, UErrorCode& status, std::optional<RXException>& delayed);
    // Continues where the last collection ended.
    void continueWithRemaining() { findRange_ = remainingRange_; }

    const std::vector<RXRange>& ranges() const { return ranges_; }
    // Split tail ranges added by the last collection (0 or 1).
    std::size_t splitTailRanges() const { return splitTailRanges_; }
    RXRange remainingRange() const { return remainingRange_; }

private:
    RXRange findRange_;
    RXRange remainingRange_;
    std::size_t mostToFind_;
    int capture_;
    std::size_t splitTailRanges_ = 0;
    std::vector<RXRange> ranges_;

    bool searchNext(RXCachedRegex& entry, RXRegexOp op, std::size_t pieceStart, UErrorCode& status);
    bool record(RXCachedRegex& entry, RXRegexOp op, std::size_t pieceStart, UErrorCode& status,
                std::optional<RXException>& delayed);
    void appendCaptures(RXCachedRegex& entry, UErrorCode& status);
};

}  // namespace velora::formats::regex
