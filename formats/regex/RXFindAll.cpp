/*
 * Walks the matches of a find range and lays their ranges out in one flat list. collect()
 * alternates searchNext(), which moves remainingRange_ past a match, with record(), which reads
 * that match back from the entry's binding; no other search may come between the two. For a split,
 * pieceStart carries the end of the last separator from round to round.
 */
#include "formats/regex/RXFindAll.h"

#include "formats/regex/RXRegexErrors.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

bool RXFindAll::collect(RXCachedRegex& entry, RXRegexOp op, UErrorCode& status, std::optional<RXException>& delayed) {
    ranges_.clear();
    splitTailRanges_ = 0;
    remainingRange_ = findRange_;
    std::size_t pieceStart = findRange_.location;
    std::size_t kept = 0;
    // The list size is compared, captures included, so a limit of 1 stops after one match whose
    // captures are still recorded whole.
    while (ranges_.size() < mostToFind_ && searchNext(entry, op, pieceStart, status)) {
        const std::size_t first = ranges_.size();
        if (!record(entry, op, pieceStart, status, delayed)) return false;
        // Marks the end of the last non-empty piece: "a,," split at commas records {0, 1} and {2,
        // 0}, kept stays 1, and the resize below leaves only the first.
        if (ranges_[first].length != 0) kept = ranges_.size();
        pieceStart = entry.binding().lastMatchRange.end();
    }
    if (U_FAILURE(status)) return false;
    if (op != RXRegexOp::Split) return true;
    if (pieceStart != findRange_.end()) {
        ranges_.push_back({pieceStart, findRange_.end() - pieceStart});
        splitTailRanges_ = 1;
    } else {
        // Trailing empty pieces go, with their captures.
        ranges_.resize(kept);
    }
    return true;
}

bool RXFindAll::searchNext(RXCachedRegex& entry, RXRegexOp op, std::size_t pieceStart, UErrorCode& status) {
    bool found = entry.searchRange(remainingRange_, true, status);
    // An empty match at the start of a piece would cut off an empty piece, so a split passes over
    // it: "x*" splits "abc" into a, b and c.
    const auto emptyAtPieceStart = [&] {
        const RXRange match = entry.binding().lastMatchRange;
        return match.length == 0 && match.location == pieceStart;
    };
    while (op == RXRegexOp::Split && found && emptyAtPieceStart()) found = entry.searchRange(remainingRange_, true, status);
    return found && U_SUCCESS(status);
}

bool RXFindAll::record(RXCachedRegex& entry, RXRegexOp op, std::size_t pieceStart, UErrorCode& status,
                       std::optional<RXException>& delayed) {
    const RXRange match = entry.binding().lastMatchRange;
    switch (op) {
    case RXRegexOp::Split:
        ranges_.push_back({pieceStart, match.location - pieceStart});
        appendCaptures(entry, status);
        break;
    case RXRegexOp::MatchedStrings:
        ranges_.push_back(capture_ == 0 ? match : entry.groupRange(capture_, status));
        break;
    case RXRegexOp::CaptureLists:
    case RXRegexOp::FirstCaptures:
    case RXRegexOp::FirstDictionary:
    case RXRegexOp::Dictionaries:
        ranges_.push_back(match);
        appendCaptures(entry, status);
        break;
    default:
        if (!delayed) delayed = RXRegexErrors::assertion("Unknown regexOp.");
        return false;
    }
    return U_SUCCESS(status);
}

void RXFindAll::appendCaptures(RXCachedRegex& entry, UErrorCode& status) {
    for (int group = 1; group <= entry.captureCount() && U_SUCCESS(status); ++group) {
        ranges_.push_back(entry.groupRange(group, status));
    }
}

}  // namespace velora::formats::regex
