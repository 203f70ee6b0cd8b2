/*
 * Offers static regex operations: callers pass UTF-8 text and a pattern as string views and get
 * back strings, UTF-16 ranges, counts, dictionaries or calls to a block. Operations come in a
 * short form and in longer ones that add a range, ICU options, a capture number or an error slot.
 * The class declares no instance state, so what carries over between calls is the process-wide
 * cache. The in-place family takes its receiver by reference and reports a count where the other
 * replacing calls return new text.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/regex/RXBlockEnumeration.h"
#include "formats/regex/RXCachedRegex.h"
#include "formats/regex/RXRange.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// Key and capture number pairs; the list ends at a nil key or after 62 pairs.
using RXKeysAndCaptures = std::vector<std::pair<Value, int>>;

// Regular-expression operations on UTF-8 strings, with ICU's syntax and
// flags. Ranges and lengths count UTF-16 units; RXRange::whole() searches the
// whole subject. A pattern that does not compile gives an empty result (nil,
// false, -1 or not found) and the compile error in `error` when given; bad
// arguments raise RXException. Compiled patterns are cached process-wide, so
// repeating a pattern is cheap. Safe to call from any thread.
class RXRegexAdditions {
public:
    using Strings = std::optional<std::vector<std::string>>;
    using StringLists = std::optional<std::vector<std::vector<std::string>>>;
    using Dictionaries = std::optional<std::vector<DictRef>>;

    // Cache maintenance and capture counts.
    static void clearStringCache();
    // The argument is the text that was searched, not a pattern.
    static void flushCachedRegexData(std::string_view subject);
    // Counts groups and not the whole match, so "(a)(b)?" gives 2 and a pattern without groups
    // gives 0. That keeps 0 apart from the -1 of a pattern that does not compile.
    static int captureCountForRegex(std::string_view pattern);
    // Options matter to the count because they change how ICU reads the pattern: "(a) # (b)" has
    // two groups by default but one with the comments flag, which skips the text after the #.
    static int captureCountForRegexOptionsError(std::string_view pattern, RXRegexOptions options, ErrorRef* error);
    static int captureCount(std::string_view pattern);
    static int captureCountWithOptions(std::string_view pattern, RXRegexOptions options, ErrorRef* error);
    static bool isRegexValid(std::string_view pattern);
    static bool isRegexValidWithOptions(std::string_view pattern, RXRegexOptions options, ErrorRef* error);

    // False covers both a subject without a match and a pattern that does not compile; the form
    // with `error` can tell them apart.
    static bool isMatchedByRegex(std::string_view subject, std::string_view pattern);
    // Byte offsets, such as those from std::string::find, are wrong here once the text before them
    // is not ASCII: in "é1" the digit sits at unit 1 but at byte 2.
    static bool isMatchedByRegexInRange(std::string_view subject, std::string_view pattern, RXRange range);
    static bool isMatchedByRegexOptionsInRangeError(std::string_view subject, std::string_view pattern,
                                                    RXRegexOptions options, RXRange range, ErrorRef* error);

    // The result must not go straight into substr on the UTF-8 subject. In "aéb" the "b" is at
    // unit 2 but at byte 3, and a character such as U+1F600 takes 4 bytes but 2 units.
    static RXRange rangeOfRegex(std::string_view subject, std::string_view pattern);
    // Capture numbers follow ICU, with 0 for the whole match and groups from 1. For "key=42" and
    // "(\w+)=(\d+)", capture 2 is the range at 4 with length 2.
    static RXRange rangeOfRegexCapture(std::string_view subject, std::string_view pattern, int capture);
    static RXRange rangeOfRegexInRange(std::string_view subject, std::string_view pattern, RXRange range);
    static RXRange rangeOfRegexOptionsInRangeCaptureError(std::string_view subject, std::string_view pattern,
                                                          RXRegexOptions options, RXRange range, int capture,
                                                          ErrorRef* error);

    // Test the result with has_value() and not with empty(): a match can have zero length, as "x*"
    // does at the start of "abc".
    static std::optional<std::string> stringByMatching(std::string_view subject, std::string_view pattern);
    // For "v1.2" and "v(\d)\.(\d)", capture 2 is the text "2".
    static std::optional<std::string> stringByMatchingCapture(std::string_view subject, std::string_view pattern,
                                                              int capture);
    // The returned string owns its text, so it stays valid after the subject's storage is gone.
    static std::optional<std::string> stringByMatchingInRange(std::string_view subject, std::string_view pattern,
                                                              RXRange range);
    // The tail of the name gives the argument order: options, range, capture, error. The other
    // long forms follow the same scheme.
    static std::optional<std::string> stringByMatchingOptionsInRangeCaptureError(std::string_view subject,
                                                                                 std::string_view pattern,
                                                                                 RXRegexOptions options, RXRange range,
                                                                                 int capture, ErrorRef* error);

    // The pieces between matches, each followed by the match's captures;
    // trailing empty pieces are dropped.
    static Strings componentsSeparatedByRegex(std::string_view subject, std::string_view pattern);
    // Over the whole of "a1b2", the pattern "(\d)" gives "a", "1", "b", "2", because the empty
    // piece after the last match is dropped. Without the group, "\d" gives just "a" and "b".
    static Strings componentsSeparatedByRegexRange(std::string_view subject, std::string_view pattern, RXRange range);
    // With groups in the pattern, an index in the list is not the number of a piece, since
    // captures sit in between. Write groups as (?:...) to get only the text between matches.
    static Strings componentsSeparatedByRegexOptionsRangeError(std::string_view subject, std::string_view pattern,
                                                               RXRegexOptions options, RXRange range,
                                                               ErrorRef* error);

    // Every match, or one capture of every match ("" where it took no part).
    static Strings componentsMatchedByRegex(std::string_view subject, std::string_view pattern);
    // For "a=1 b=2" and "(\w)=(\d)", capture 2 gives "1" and "2". The "" placeholder keeps one
    // entry per match, so lists for different captures of the same search line up by index.
    static Strings componentsMatchedByRegexCapture(std::string_view subject, std::string_view pattern, int capture);
    static Strings componentsMatchedByRegexRange(std::string_view subject, std::string_view pattern, RXRange range);
    static Strings componentsMatchedByRegexOptionsRangeCaptureError(std::string_view subject,
                                                                    std::string_view pattern, RXRegexOptions options,
                                                                    RXRange range, int capture, ErrorRef* error);

    // The first match, then its captures.
    static Strings captureComponentsMatchedByRegex(std::string_view subject, std::string_view pattern);
    // Index n holds capture n, with the whole match at 0: "(\w+)=(\d+)" on "a=1" gives "a=1", "a",
    // "1".
    static Strings captureComponentsMatchedByRegexRange(std::string_view subject, std::string_view pattern,
                                                        RXRange range);
    // Later matches in the range are not reported here;
    // arrayOfCaptureComponentsMatchedByRegexOptionsRangeError covers them.
    static Strings captureComponentsMatchedByRegexOptionsRangeError(std::string_view subject,
                                                                    std::string_view pattern, RXRegexOptions options,
                                                                    RXRange range, ErrorRef* error);

    // One list (match, then captures) per match.
    static StringLists arrayOfCaptureComponentsMatchedByRegex(std::string_view subject, std::string_view pattern);
    // The outer index picks the match and the inner one the capture. "(\w)=(\d)" on "a=1 b=2"
    // gives {"a=1", "a", "1"} and {"b=2", "b", "2"}, so [1][2] is "2".
    static StringLists arrayOfCaptureComponentsMatchedByRegexRange(std::string_view subject,
                                                                   std::string_view pattern, RXRange range);
    static StringLists arrayOfCaptureComponentsMatchedByRegexOptionsRangeError(std::string_view subject,
                                                                               std::string_view pattern,
                                                                               RXRegexOptions options, RXRange range,
                                                                               ErrorRef* error);

    // Key to captured string of the first match; nullptr when the pattern
    // does not compile. Captures that took no part leave their key out.
    static DictRef dictionaryByMatchingRegex(std::string_view subject, std::string_view pattern,
                                             const RXKeysAndCaptures& keysAndCaptures);
    // Look a key up before using it. With "(\w+):(\d+)?" on "bob:" and keys for captures 1 and 2,
    // only the first key is present, holding "bob".
    static DictRef dictionaryByMatchingRegexRangeWithKeysAndCaptures(std::string_view subject,
                                                                     std::string_view pattern, RXRange range,
                                                                     const RXKeysAndCaptures& keysAndCaptures);
    // A nil key in the middle hides the pairs behind it: of {k1, 1}, {nil, 2}, {k3, 3} only k1 can
    // appear in the result.
    static DictRef dictionaryByMatchingRegexOptionsRangeErrorWithKeysAndCaptures(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        const RXKeysAndCaptures& keysAndCaptures);
    // Takes the pairs as two parallel arrays, where keys[i] belongs to captures[i]. The pointers
    // carry no length, so `count` must not exceed the size of either array.
    static DictRef dictionaryByMatchingRegexOptionsRangeErrorWithKeysForCapturesCount(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        const Value* keys, const int* captures, std::size_t count);

    // As above, one dictionary per match.
    static Dictionaries arrayOfDictionariesByMatchingRegex(std::string_view subject, std::string_view pattern,
                                                           const RXKeysAndCaptures& keysAndCaptures);
    // Dictionaries in one list need not share the same keys. With "(\w):(\d)?" on "a:1 b:" and
    // keys for captures 1 and 2, the first has both keys and the second only the first key.
    static Dictionaries arrayOfDictionariesByMatchingRegexRangeWithKeysAndCaptures(
        std::string_view subject, std::string_view pattern, RXRange range, const RXKeysAndCaptures& keysAndCaptures);
    static Dictionaries arrayOfDictionariesByMatchingRegexOptionsRangeErrorWithKeysAndCaptures(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        const RXKeysAndCaptures& keysAndCaptures);
    // The same two arrays serve every match, so `count` is the number of pairs and does not grow
    // with the number of matches.
    static Dictionaries arrayOfDictionariesByMatchingRegexOptionsRangeErrorWithKeysForCapturesCount(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        const Value* keys, const int* captures, std::size_t count);

    // The text of the range with every match replaced by an ICU template.
    static std::optional<std::string> stringByReplacingOccurrencesOfRegex(std::string_view subject,
                                                                          std::string_view pattern,
                                                                          std::string_view replacement);
    // Text outside the range is not part of the result: for "a1b2", the range at 2 with length 2,
    // the pattern "\d" and the replacement "#", the answer is "b#" and not "a1b#".
    static std::optional<std::string> stringByReplacingOccurrencesOfRegexWithStringRange(
        std::string_view subject, std::string_view pattern, std::string_view replacement, RXRange range);
    // In an ICU template $1 inserts a capture and a literal dollar sign is written \$. The pattern
    // "(\w)=(\d)" with the template "$2=$1" turns "a=1" into "1=a".
    static std::optional<std::string> stringByReplacingOccurrencesOfRegexWithStringOptionsRangeError(
        std::string_view subject, std::string_view pattern, std::string_view replacement, RXRegexOptions options,
        RXRange range, ErrorRef* error);

    // Replaces in place; answers the replacements made, -1 on failure. The
    // receiver changes only when the answer is above 0.
    static std::int64_t replaceOccurrencesOfRegex(std::string& receiver, std::string_view pattern,
                                                  std::string_view replacement);
    // Treat string views and iterators into the receiver as invalid after a result above 0, since
    // changing a std::string can move its storage.
    static std::int64_t replaceOccurrencesOfRegexWithStringRange(std::string& receiver, std::string_view pattern,
                                                                 std::string_view replacement, RXRange range);
    // Both 0 and -1 leave the receiver as it was, but 0 means the pattern ran and replaced
    // nothing.
    static std::int64_t replaceOccurrencesOfRegexWithStringOptionsRangeError(std::string& receiver,
                                                                             std::string_view pattern,
                                                                             std::string_view replacement,
                                                                             RXRegexOptions options, RXRange range,
                                                                             ErrorRef* error);

    // Block operations: answer whether the run completed (stopped by the
    // block counts as completed).
    static bool enumerateStringsMatchedByRegex(std::string_view subject, std::string_view pattern,
                                               const RXEnumerationBlock& block);
    // True does not prove that every match was visited, because a block that stops early also
    // gives true. A caller who needs to know must record the stop in the block.
    static bool enumerateStringsMatchedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        RXRegexEnumerationOptions enumerationOptions, const RXEnumerationBlock& block);
    static bool enumerateStringsSeparatedByRegex(std::string_view subject, std::string_view pattern,
                                                 const RXEnumerationBlock& block);
    // Walks the pieces between matches where the call above walks the matches: for "a,b" and ","
    // the block is offered "a" and "b".
    static bool enumerateStringsSeparatedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        RXRegexEnumerationOptions enumerationOptions, const RXEnumerationBlock& block);
    static std::optional<std::string> stringByReplacingOccurrencesOfRegexUsingBlock(std::string_view subject,
                                                                                    std::string_view pattern,
                                                                                    const RXReplacementBlock& block);
    // The replacement text comes from the block, so there is no template argument.
    static std::optional<std::string> stringByReplacingOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
        std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        RXRegexEnumerationOptions enumerationOptions, const RXReplacementBlock& block);
    static std::int64_t replaceOccurrencesOfRegexUsingBlock(std::string& receiver, std::string_view pattern,
                                                            const RXReplacementBlock& block);
    // Compare the result with 0 and do not use it as a bool: the failure value -1 would convert to
    // true.
    static std::int64_t replaceOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
        std::string& receiver, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
        RXRegexEnumerationOptions enumerationOptions, const RXReplacementBlock& block);
};

}  // namespace velora::formats::regex
