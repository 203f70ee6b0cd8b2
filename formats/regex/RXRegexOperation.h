#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXException.h"
#include "formats/regex/RXRegexErrors.h"
#include "formats/regex/RXRegexOp.h"
#include "platform/foundation/Value.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

class RXRegexCache;

// One string operation over the shared cache: checks its arguments, holds the
// cache's lock from the lookup to the end of result building, and raises its
// exceptions once the lock is released. A pattern that does not compile gives
// no result and the compile error in the error out-parameter.
class RXRegexOperation {
public:
    static constexpr std::size_t kMaxKeys = 62;

    RXRegexOperation(const RXCaller& caller, RXRegexOp op, std::string_view pattern, RXRegexOptions options,
                     std::string_view subject, RXRange range, ErrorRef* error);

    void setCapture(int capture) { capture_ = capture; }
    void setReplacement(std::string_view replacement) { replacement_ = replacement; }
    // Keys and their capture numbers for the dictionary operations.
    void setKeys(const Value* keys, const int* captures, std::size_t count);
    // Puts a replacement back into the receiver (the subject's owner).
    void setMutableReceiver(std::string* receiver) { receiver_ = receiver; }

    // False when there is no result (the pattern did not compile, or ICU gave
    // a warning). Raises the argument and ICU exceptions.
    bool run();

    RXRange matchRange() const { return matchRange_; }
    // One string per collected range ("" for empty ranges and for captures
    // that took no part).
    const std::vector<std::string>& strings() const { return pieces_; }
    // The strings cut into one list per match.
    std::vector<std::vector<std::string>> groups() const;
    // Key to captured string, one dictionary per match; captures that took no
    // part leave their key out.
    std::vector<DictRef> dictionaries() const;
    const std::optional<std::string>& replaced() const { return replaced_; }
    // Replacements made, or -1 on failure.
    int replacedCount() const { return count_; }

private:
    RXCaller caller_;
    RXRegexOp op_;
    std::string_view pattern_;
    RXRegexOptions options_;
    std::string_view subject_;
    RXRange range_;
    ErrorRef* error_;
    int capture_ = 0;
    std::optional<std::string_view> replacement_;
    const Value* keys_ = nullptr;
    const int* keyCaptures_ = nullptr;
    std::size_t keyCount_ = 0;
    std::string* receiver_ = nullptr;

    std::size_t subjectLength_ = 0;
    int captureCount_ = 0;
    bool hasResult_ = false;
    RXRange matchRange_ = RXRange::notFound();
    std::vector<RXRange> ranges_;
    std::vector<std::string> pieces_;
    std::optional<std::string> replaced_;
    int count_ = -1;

    void checkBeforeLocking() const;
    void runLocked(RXRegexCache& cache, UErrorCode& status, std::optional<RXException>& delayed);
    std::optional<RXException> checkArguments(const RXCachedRegex* entry) const;
    std::optional<RXException> checkKeys(const RXCachedRegex& entry) const;
    void perform(RXRegexCache& cache, RXCachedRegex& entry, UErrorCode& status, std::optional<RXException>& delayed);
    void searchOnce(RXCachedRegex& entry, UErrorCode& status);
    void replaceInSubject(RXRegexCache& cache, RXCachedRegex& entry, UErrorCode& status);
    void buildPieces(const RXCachedRegex& entry);
    void reportAfterUnlocking(UErrorCode status, const std::optional<RXException>& delayed);
    RXException invalidArgument(const std::string& message) const;
};

}  // namespace velora::formats::regex
