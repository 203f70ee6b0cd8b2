/*
 * Offers the regular-expression operations on strings as many small entry points over a few shared
 * helpers. Those that search or replace name themselves through onString(), fill in the defaults
 * they do not take as arguments (no options, the whole subject, capture 0, no error object) and
 * hand on to a helper such as rangeFor(), stringsFor() or replaceInPlace(). The helpers configure
 * an RXRegexOperation, run it and read its result. The block variants use RXBlockEnumeration
 * instead, and the capture counts and flushes go to the cache directly under its lock.
 */
#include "formats/regex/RXRegexAdditions.h"

#include "formats/regex/RXRegexCache.h"
#include "formats/regex/RXRegexOperation.h"
#include "formats/regex/UTF16Conversion.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

namespace {

constexpr RXRegexOptions kNoOptions = 0;

// Tags a call with the name of the public method it came in by. Callers pass __func__, which names
// the function it is written in, so it has to stay in the entry point: inside a helper it would
// name the helper. The array behind __func__ is static, so the pointer outlives the call.
RXCaller onString(const char* selector) {
    return {'-', selector};
}

// Answers the count from the cached entry, or -1 when the cache gives none. 0 is a good answer: a
// pattern without groups compiles and has no captures. `error` is emptied first, so that what a
// caller finds there afterwards stems from this call.
int captureCountCore(std::string_view pattern, RXRegexOptions options, ErrorRef* error) {
    if (error) *error = nullptr;
    RXRegexCache& cache = RXRegexCache::shared();
    auto guard = cache.lock();
    const RXCachedRegex* entry = cache.lookup(pattern, options, error);
    return entry ? entry->captureCount() : -1;
}

// Runs a single range search. A run that answers false gives the same not-found range as a subject
// without a match, so the range alone does not tell the two apart.
RXRange rangeFor(const RXCaller& caller, std::string_view subject, std::string_view pattern, RXRegexOptions options,
                 RXRange range, int capture, ErrorRef* error) {
    RXRegexOperation operation(caller, RXRegexOp::Range, pattern, options, subject, range, error);
    operation.setCapture(capture);
    return operation.run() ? operation.matchRange() : RXRange::notFound();
}

// Cuts the matched text out of the UTF-8 subject. The range counts UTF-16 units, so both ends are
// converted to byte offsets: in "né7" the 7 is at unit 2 but at byte 3, because é takes one unit
// and two bytes. An empty match gives an empty string, and nothing found gives nullopt.
std::optional<std::string> substringFor(const RXCaller& caller, std::string_view subject, std::string_view pattern,
                                        RXRegexOptions options, RXRange range, int capture, ErrorRef* error) {
    const RXRange match = rangeFor(caller, subject, pattern, options, range, capture, error);
    if (!match.found()) return std::nullopt;
    const std::size_t begin = UTF16Conversion::utf8Offset(subject, match.location);
    const std::size_t end = UTF16Conversion::utf8Offset(subject, match.end());
    return std::string(subject.substr(begin, end - begin));
}

// Serves the operations whose result is a flat list of strings: split, matched strings and first
// captures. nullopt means the run failed. RXFindAll reads the capture number only for
// MatchedStrings, so the split and first-capture callers pass 0.
RXRegexAdditions::Strings stringsFor(const RXCaller& caller, RXRegexOp op, std::string_view subject,
                                     std::string_view pattern, RXRegexOptions options, RXRange range, int capture,
                                     ErrorRef* error) {
    RXRegexOperation operation(caller, op, pattern, options, subject, range, error);
    operation.setCapture(capture);
    if (!operation.run()) return std::nullopt;
    return operation.strings();
}

// The nested counterpart of stringsFor(), fixed to CaptureLists; here too nullopt stands for a run
// that failed.
RXRegexAdditions::StringLists groupsFor(const RXCaller& caller, std::string_view subject, std::string_view pattern,
                                        RXRegexOptions options, RXRange range, ErrorRef* error) {
    RXRegexOperation operation(caller, RXRegexOp::CaptureLists, pattern, options, subject, range, error);
    if (!operation.run()) return std::nullopt;
    return operation.groups();
}

// Pairs keys[i] with captures[i] for the first `count` entries. The arrays are handed on as they
// come: the stop at a nil key and the cut at kMaxKeys belong to CollectedKeys, not to this
// overload. They must stay valid until it returns.
RXRegexAdditions::Dictionaries dictionariesFor(const RXCaller& caller, RXRegexOp op, std::string_view subject,
                                               std::string_view pattern, RXRegexOptions options, RXRange range,
                                               ErrorRef* error, const Value* keys, const int* captures,
                                               std::size_t count) {
    RXRegexOperation operation(caller, op, pattern, options, subject, range, error);
    operation.setKeys(keys, captures, count);
    if (!operation.run()) return std::nullopt;
    return operation.dictionaries();
}

// The pairs of a variable key list, up to its nil key or its 62nd pair.
struct CollectedKeys {
    std::vector<Value> keys;
    std::vector<int> captures;

    explicit CollectedKeys(const RXKeysAndCaptures& pairs) {
        for (const auto& [key, capture] : pairs) {
            // With the pairs (a, 1), (nil, 2), (c, 3) only a is kept: the list ends at the nil
            // key, whatever follows. The size test comes before the push, so the vectors never
            // grow beyond kMaxKeys, and they stay equally long.
            if (key.isNil() || keys.size() == RXRegexOperation::kMaxKeys) break;
            keys.push_back(key);
            captures.push_back(capture);
        }
    }
};

RXRegexAdditions::Dictionaries dictionariesFor(const RXCaller& caller, RXRegexOp op, std::string_view subject,
                                               std::string_view pattern, RXRegexOptions options, RXRange range,
                                               ErrorRef* error, const RXKeysAndCaptures& keysAndCaptures) {
    // The vectors live in this frame, so the pointers taken from them hold for the whole run
    // inside the other overload.
    const CollectedKeys collected(keysAndCaptures);
    return dictionariesFor(caller, op, subject, pattern, options, range, error, collected.keys.data(),
                           collected.captures.data(), collected.keys.size());
}

// Tells three outcomes apart: nullptr for a failed run, an empty dictionary for a run that found
// nothing, and otherwise the first dictionary. Callers can therefore test for failure with a null
// check alone.
DictRef firstDictionary(const RXRegexAdditions::Dictionaries& dictionaries) {
    if (!dictionaries) return nullptr;
    return dictionaries->empty() ? Dict::make() : dictionaries->front();
}

// The answer of run() is not looked at here; whatever replaced() holds afterwards is handed on as
// it stands.
std::optional<std::string> replacedFor(const RXCaller& caller, std::string_view subject, std::string_view pattern,
                                       std::string_view replacement, RXRegexOptions options, RXRange range,
                                       ErrorRef* error) {
    RXRegexOperation operation(caller, RXRegexOp::Replace, pattern, options, subject, range, error);
    operation.setReplacement(replacement);
    operation.run();
    return operation.replaced();
}

// The receiver goes in twice: as the subject that is searched and, through setMutableReceiver(),
// as the string to change. A view of it taken before the call is not to be used afterwards, since
// changing the string may move its bytes.
std::int64_t replaceInPlace(const RXCaller& caller, std::string& receiver, std::string_view pattern,
                            std::string_view replacement, RXRegexOptions options, RXRange range, ErrorRef* error) {
    RXRegexOperation operation(caller, RXRegexOp::Replace, pattern, options, receiver, range, error);
    operation.setReplacement(replacement);
    operation.setMutableReceiver(&receiver);
    operation.run();
    return operation.replacedCount();
}

// Builds the new text first and changes the receiver only afterwards, when the enumeration object
// is gone. This function leaves the receiver alone unless the enumeration completed, counted at
// least one replacement and delivered a text; the count is answered in either case.
std::int64_t replaceInPlaceUsingBlock(const RXCaller& caller, std::string& receiver, std::string_view pattern,
                                      RXRegexOptions options, RXRange range, ErrorRef* error,
                                      RXRegexEnumerationOptions enumerationOptions, const RXReplacementBlock& block) {
    const auto outcome =
        RXBlockEnumeration(caller, RXRegexOp::FirstCaptures, pattern, options, receiver, range, enumerationOptions,
                           error)
            .replace(block);
    if (outcome.completed && outcome.count > 0 && outcome.replaced) {
        // The span is taken from the outcome, since the `range` argument may carry the kToEnd
        // marker as its length. Both offsets are worked out before the replace shifts the bytes;
        // for "né7" and the span {2, 1} that is bytes 3 to 4, and the text before them stays.
        const std::size_t begin = UTF16Conversion::utf8Offset(receiver, outcome.range.location);
        const std::size_t end = UTF16Conversion::utf8Offset(receiver, outcome.range.end());
        receiver.replace(begin, end - begin, *outcome.replaced);
    }
    return outcome.count;
}

}  // namespace

// Waits for the cache's lock, whereas the low-memory purge only tries it and comes back later;
// both hold it while flushAll() runs.
void RXRegexAdditions::clearStringCache() {
    RXRegexCache& cache = RXRegexCache::shared();
    auto guard = cache.lock();
    cache.flushAll();
}

void RXRegexAdditions::flushCachedRegexData(std::string_view subject) {
    RXRegexCache& cache = RXRegexCache::shared();
    auto guard = cache.lock();
    cache.flushSubject(subject);
}

// Has no way to report why a pattern failed; -1 is all the caller gets. captureCount() below takes
// the same path with the same defaults.
int RXRegexAdditions::captureCountForRegex(std::string_view pattern) {
    return captureCountCore(pattern, kNoOptions, nullptr);
}

int RXRegexAdditions::captureCountForRegexOptionsError(std::string_view pattern, RXRegexOptions options,
                                                       ErrorRef* error) {
    return captureCountCore(pattern, options, error);
}

int RXRegexAdditions::captureCount(std::string_view pattern) {
    return captureCountCore(pattern, kNoOptions, nullptr);
}

int RXRegexAdditions::captureCountWithOptions(std::string_view pattern, RXRegexOptions options, ErrorRef* error) {
    return captureCountCore(pattern, options, error);
}

// Tests for >= 0 and not > 0, since a pattern without captures is valid and counts 0.
bool RXRegexAdditions::isRegexValid(std::string_view pattern) {
    return captureCountCore(pattern, kNoOptions, nullptr) >= 0;
}

bool RXRegexAdditions::isRegexValidWithOptions(std::string_view pattern, RXRegexOptions options, ErrorRef* error) {
    return captureCountCore(pattern, options, error) >= 0;
}

// Asks for the range and looks only at its location, so an empty match counts as a match as well.
// A failed run answers false, the same as no match.
bool RXRegexAdditions::isMatchedByRegex(std::string_view subject, std::string_view pattern) {
    return rangeFor(onString(__func__), subject, pattern, kNoOptions, RXRange::whole(), 0, nullptr).found();
}

// `range` counts UTF-16 units, not bytes of the UTF-8 subject: to search from the 7 in "né7" it
// begins at 2.
bool RXRegexAdditions::isMatchedByRegexInRange(std::string_view subject, std::string_view pattern, RXRange range) {
    return rangeFor(onString(__func__), subject, pattern, kNoOptions, range, 0, nullptr).found();
}

bool RXRegexAdditions::isMatchedByRegexOptionsInRangeError(std::string_view subject, std::string_view pattern,
                                                           RXRegexOptions options, RXRange range, ErrorRef* error) {
    return rangeFor(onString(__func__), subject, pattern, options, range, 0, error).found();
}

// The result is in UTF-16 units and needs converting before it indexes the UTF-8 string, as
// substringFor() does.
RXRange RXRegexAdditions::rangeOfRegex(std::string_view subject, std::string_view pattern) {
    return rangeFor(onString(__func__), subject, pattern, kNoOptions, RXRange::whole(), 0, nullptr);
}

// Capture 0 is the whole match, which makes rangeOfRegex() the same call with 0.
RXRange RXRegexAdditions::rangeOfRegexCapture(std::string_view subject, std::string_view pattern, int capture) {
    return rangeFor(onString(__func__), subject, pattern, kNoOptions, RXRange::whole(), capture, nullptr);
}

RXRange RXRegexAdditions::rangeOfRegexInRange(std::string_view subject, std::string_view pattern, RXRange range) {
    return rangeFor(onString(__func__), subject, pattern, kNoOptions, range, 0, nullptr);
}

RXRange RXRegexAdditions::rangeOfRegexOptionsInRangeCaptureError(std::string_view subject, std::string_view pattern,
                                                                 RXRegexOptions options, RXRange range, int capture,
                                                                 ErrorRef* error) {
    return rangeFor(onString(__func__), subject, pattern, options, range, capture, error);
}

std::optional<std::string> RXRegexAdditions::stringByMatching(std::string_view subject, std::string_view pattern) {
    return substringFor(onString(__func__), subject, pattern, kNoOptions, RXRange::whole(), 0, nullptr);
}

std::optional<std::string> RXRegexAdditions::stringByMatchingCapture(std::string_view subject,
                                                                     std::string_view pattern, int capture) {
    return substringFor(onString(__func__), subject, pattern, kNoOptions, RXRange::whole(), capture, nullptr);
}

// The match location counts from the start of the subject, not from the start of `range`, so
// substringFor() can convert it against the full string.
std::optional<std::string> RXRegexAdditions::stringByMatchingInRange(std::string_view subject,
                                                                     std::string_view pattern, RXRange range) {
    return substringFor(onString(__func__), subject, pattern, kNoOptions, range, 0, nullptr);
}

std::optional<std::string> RXRegexAdditions::stringByMatchingOptionsInRangeCaptureError(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, int capture,
    ErrorRef* error) {
    return substringFor(onString(__func__), subject, pattern, options, range, capture, error);
}

// As RXFindAll collects them, the captures of a separator follow the piece before it: "a-b" split
// at "(-)" gives a, - and b. Empty pieces in the middle stay, while those at the end are dropped,
// so "a,,b,," split at "," gives a, an empty string and b.
RXRegexAdditions::Strings RXRegexAdditions::componentsSeparatedByRegex(std::string_view subject,
                                                                       std::string_view pattern) {
    return stringsFor(onString(__func__), RXRegexOp::Split, subject, pattern, kNoOptions, RXRange::whole(), 0,
                      nullptr);
}

// The pieces cover `range` only: with {2, 3} on "a,b,c" the first piece begins at 2 and the text
// before it is left out, which gives b and c.
RXRegexAdditions::Strings RXRegexAdditions::componentsSeparatedByRegexRange(std::string_view subject,
                                                                            std::string_view pattern, RXRange range) {
    return stringsFor(onString(__func__), RXRegexOp::Split, subject, pattern, kNoOptions, range, 0, nullptr);
}

RXRegexAdditions::Strings RXRegexAdditions::componentsSeparatedByRegexOptionsRangeError(std::string_view subject,
                                                                                        std::string_view pattern,
                                                                                        RXRegexOptions options,
                                                                                        RXRange range,
                                                                                        ErrorRef* error) {
    return stringsFor(onString(__func__), RXRegexOp::Split, subject, pattern, options, range, 0, error);
}

RXRegexAdditions::Strings RXRegexAdditions::componentsMatchedByRegex(std::string_view subject,
                                                                     std::string_view pattern) {
    return stringsFor(onString(__func__), RXRegexOp::MatchedStrings, subject, pattern, kNoOptions, RXRange::whole(),
                      0, nullptr);
}

// RXFindAll adds one range for each match, so the entries keep the order of the matches. Where the
// group took no part it records a not-found range rather than leaving the match out.
RXRegexAdditions::Strings RXRegexAdditions::componentsMatchedByRegexCapture(std::string_view subject,
                                                                            std::string_view pattern, int capture) {
    return stringsFor(onString(__func__), RXRegexOp::MatchedStrings, subject, pattern, kNoOptions, RXRange::whole(),
                      capture, nullptr);
}

RXRegexAdditions::Strings RXRegexAdditions::componentsMatchedByRegexRange(std::string_view subject,
                                                                          std::string_view pattern, RXRange range) {
    return stringsFor(onString(__func__), RXRegexOp::MatchedStrings, subject, pattern, kNoOptions, range, 0,
                      nullptr);
}

RXRegexAdditions::Strings RXRegexAdditions::componentsMatchedByRegexOptionsRangeCaptureError(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, int capture,
    ErrorRef* error) {
    return stringsFor(onString(__func__), RXRegexOp::MatchedStrings, subject, pattern, options, range, capture, error);
}

// The position in the list is the group number: entry 0 is the whole match and entry 1 the first
// capture. "(\w)=(\d)" on "a=1" gives a=1, a and 1.
RXRegexAdditions::Strings RXRegexAdditions::captureComponentsMatchedByRegex(std::string_view subject,
                                                                            std::string_view pattern) {
    return stringsFor(onString(__func__), RXRegexOp::FirstCaptures, subject, pattern, kNoOptions, RXRange::whole(),
                      0, nullptr);
}

RXRegexAdditions::Strings RXRegexAdditions::captureComponentsMatchedByRegexRange(std::string_view subject,
                                                                                 std::string_view pattern,
                                                                                 RXRange range) {
    return stringsFor(onString(__func__), RXRegexOp::FirstCaptures, subject, pattern, kNoOptions, range, 0, nullptr);
}

RXRegexAdditions::Strings RXRegexAdditions::captureComponentsMatchedByRegexOptionsRangeError(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error) {
    return stringsFor(onString(__func__), RXRegexOp::FirstCaptures, subject, pattern, options, range, 0, error);
}

// Gives such a list for each match: "(\w)=(\d)" on "a=1, b=2" gives the lists a=1, a, 1 and b=2,
// b, 2.
RXRegexAdditions::StringLists RXRegexAdditions::arrayOfCaptureComponentsMatchedByRegex(std::string_view subject,
                                                                                       std::string_view pattern) {
    return groupsFor(onString(__func__), subject, pattern, kNoOptions, RXRange::whole(), nullptr);
}

RXRegexAdditions::StringLists RXRegexAdditions::arrayOfCaptureComponentsMatchedByRegexRange(
    std::string_view subject, std::string_view pattern, RXRange range) {
    return groupsFor(onString(__func__), subject, pattern, kNoOptions, range, nullptr);
}

RXRegexAdditions::StringLists RXRegexAdditions::arrayOfCaptureComponentsMatchedByRegexOptionsRangeError(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error) {
    return groupsFor(onString(__func__), subject, pattern, options, range, error);
}

// The pairs tie a key to a group number: for "(\w)=(\d)" on "a=1", the pairs (name, 1) and (value,
// 2) store a under name and 1 under value.
DictRef RXRegexAdditions::dictionaryByMatchingRegex(std::string_view subject, std::string_view pattern,
                                                    const RXKeysAndCaptures& keysAndCaptures) {
    return firstDictionary(dictionariesFor(onString(__func__), RXRegexOp::FirstDictionary, subject, pattern,
                                           kNoOptions, RXRange::whole(), nullptr, keysAndCaptures));
}

DictRef RXRegexAdditions::dictionaryByMatchingRegexRangeWithKeysAndCaptures(std::string_view subject,
                                                                            std::string_view pattern, RXRange range,
                                                                            const RXKeysAndCaptures& keysAndCaptures) {
    return firstDictionary(dictionariesFor(onString(__func__), RXRegexOp::FirstDictionary, subject, pattern,
                                           kNoOptions, range, nullptr, keysAndCaptures));
}

DictRef RXRegexAdditions::dictionaryByMatchingRegexOptionsRangeErrorWithKeysAndCaptures(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    const RXKeysAndCaptures& keysAndCaptures) {
    return firstDictionary(dictionariesFor(onString(__func__), RXRegexOp::FirstDictionary, subject, pattern, options,
                                           range, error, keysAndCaptures));
}

// Takes plain arrays, so no CollectedKeys is built: `keys` and `captures` need at least `count`
// entries, and the list is not cut at a nil key on the way.
DictRef RXRegexAdditions::dictionaryByMatchingRegexOptionsRangeErrorWithKeysForCapturesCount(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    const Value* keys, const int* captures, std::size_t count) {
    return firstDictionary(dictionariesFor(onString(__func__), RXRegexOp::FirstDictionary, subject, pattern, options,
                                           range, error, keys, captures, count));
}

// Passes the optional list on without firstDictionary(), so a failed run is nullopt here and not a
// null dictionary.
RXRegexAdditions::Dictionaries RXRegexAdditions::arrayOfDictionariesByMatchingRegex(
    std::string_view subject, std::string_view pattern, const RXKeysAndCaptures& keysAndCaptures) {
    return dictionariesFor(onString(__func__), RXRegexOp::Dictionaries, subject, pattern, kNoOptions,
                           RXRange::whole(), nullptr, keysAndCaptures);
}

RXRegexAdditions::Dictionaries RXRegexAdditions::arrayOfDictionariesByMatchingRegexRangeWithKeysAndCaptures(
    std::string_view subject, std::string_view pattern, RXRange range, const RXKeysAndCaptures& keysAndCaptures) {
    return dictionariesFor(onString(__func__), RXRegexOp::Dictionaries, subject, pattern, kNoOptions, range, nullptr,
                           keysAndCaptures);
}

RXRegexAdditions::Dictionaries RXRegexAdditions::arrayOfDictionariesByMatchingRegexOptionsRangeErrorWithKeysAndCaptures(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    const RXKeysAndCaptures& keysAndCaptures) {
    return dictionariesFor(onString(__func__), RXRegexOp::Dictionaries, subject, pattern, options, range, error,
                           keysAndCaptures);
}

RXRegexAdditions::Dictionaries
RXRegexAdditions::arrayOfDictionariesByMatchingRegexOptionsRangeErrorWithKeysForCapturesCount(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    const Value* keys, const int* captures, std::size_t count) {
    return dictionariesFor(onString(__func__), RXRegexOp::Dictionaries, subject, pattern, options, range, error, keys,
                           captures, count);
}

// The subject is a view and is left as it is; the result is a separate string. `replacement` is an
// ICU template, so $1 in it stands for the first capture and a literal dollar sign needs a
// backslash.
std::optional<std::string> RXRegexAdditions::stringByReplacingOccurrencesOfRegex(std::string_view subject,
                                                                                 std::string_view pattern,
                                                                                 std::string_view replacement) {
    return replacedFor(onString(__func__), subject, pattern, replacement, kNoOptions, RXRange::whole(), nullptr);
}

std::optional<std::string> RXRegexAdditions::stringByReplacingOccurrencesOfRegexWithStringRange(
    std::string_view subject, std::string_view pattern, std::string_view replacement, RXRange range) {
    return replacedFor(onString(__func__), subject, pattern, replacement, kNoOptions, range, nullptr);
}

std::optional<std::string> RXRegexAdditions::stringByReplacingOccurrencesOfRegexWithStringOptionsRangeError(
    std::string_view subject, std::string_view pattern, std::string_view replacement, RXRegexOptions options,
    RXRange range, ErrorRef* error) {
    return replacedFor(onString(__func__), subject, pattern, replacement, options, range, error);
}

// The result is the number of replacements, not the new text, which is found in the receiver
// itself.
std::int64_t RXRegexAdditions::replaceOccurrencesOfRegex(std::string& receiver, std::string_view pattern,
                                                         std::string_view replacement) {
    return replaceInPlace(onString(__func__), receiver, pattern, replacement, kNoOptions, RXRange::whole(), nullptr);
}

std::int64_t RXRegexAdditions::replaceOccurrencesOfRegexWithStringRange(std::string& receiver,
                                                                        std::string_view pattern,
                                                                        std::string_view replacement, RXRange range) {
    return replaceInPlace(onString(__func__), receiver, pattern, replacement, kNoOptions, range, nullptr);
}

// `range` is measured on the receiver as it is before the change; once a replacement alters its
// length, ranges taken earlier may no longer point to the same text.
std::int64_t RXRegexAdditions::replaceOccurrencesOfRegexWithStringOptionsRangeError(
    std::string& receiver, std::string_view pattern, std::string_view replacement, RXRegexOptions options,
    RXRange range, ErrorRef* error) {
    return replaceInPlace(onString(__func__), receiver, pattern, replacement, options, range, error);
}

// The enumeration object is a temporary that lives to the end of the full expression, so
// enumerate() can be chained to it and `completed` read from its outcome.
bool RXRegexAdditions::enumerateStringsMatchedByRegex(std::string_view subject, std::string_view pattern,
                                                      const RXEnumerationBlock& block) {
    return RXBlockEnumeration(onString(__func__), RXRegexOp::FirstCaptures, pattern, kNoOptions, subject,
                              RXRange::whole(), 0, nullptr)
        .enumerate(block)
        .completed;
}

bool RXRegexAdditions::enumerateStringsMatchedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    RXRegexEnumerationOptions enumerationOptions, const RXEnumerationBlock& block) {
    return RXBlockEnumeration(onString(__func__), RXRegexOp::FirstCaptures, pattern, options, subject, range,
                              enumerationOptions, error)
        .enumerate(block)
        .completed;
}

// Differs from enumerateStringsMatchedByRegex() only in the operation: Split works on the pieces
// between the matches.
bool RXRegexAdditions::enumerateStringsSeparatedByRegex(std::string_view subject, std::string_view pattern,
                                                        const RXEnumerationBlock& block) {
    return RXBlockEnumeration(onString(__func__), RXRegexOp::Split, pattern, kNoOptions, subject, RXRange::whole(), 0,
                              nullptr)
        .enumerate(block)
        .completed;
}

bool RXRegexAdditions::enumerateStringsSeparatedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    RXRegexEnumerationOptions enumerationOptions, const RXEnumerationBlock& block) {
    return RXBlockEnumeration(onString(__func__), RXRegexOp::Split, pattern, options, subject, range,
                              enumerationOptions, error)
        .enumerate(block)
        .completed;
}

// The new text comes from the block and not from a template, hence FirstCaptures and replace()
// instead of the Replace operation. The subject is not written to, and nullopt means that the
// outcome holds no text.
std::optional<std::string> RXRegexAdditions::stringByReplacingOccurrencesOfRegexUsingBlock(
    std::string_view subject, std::string_view pattern, const RXReplacementBlock& block) {
    return RXBlockEnumeration(onString(__func__), RXRegexOp::FirstCaptures, pattern, kNoOptions, subject,
                              RXRange::whole(), 0, nullptr)
        .replace(block)
        .replaced;
}

std::optional<std::string>
RXRegexAdditions::stringByReplacingOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
    std::string_view subject, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    RXRegexEnumerationOptions enumerationOptions, const RXReplacementBlock& block) {
    return RXBlockEnumeration(onString(__func__), RXRegexOp::FirstCaptures, pattern, options, subject, range,
                              enumerationOptions, error)
        .replace(block)
        .replaced;
}

// Goes through replaceInPlaceUsingBlock(), which writes to the receiver once at the end and not
// between two calls of the block.
std::int64_t RXRegexAdditions::replaceOccurrencesOfRegexUsingBlock(std::string& receiver, std::string_view pattern,
                                                                   const RXReplacementBlock& block) {
    return replaceInPlaceUsingBlock(onString(__func__), receiver, pattern, kNoOptions, RXRange::whole(), nullptr, 0,
                                    block);
}

// A count above 0 does not by itself prove a change: it is also answered when the enumeration did
// not complete, and then the new text is not written to the receiver.
std::int64_t RXRegexAdditions::replaceOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
    std::string& receiver, std::string_view pattern, RXRegexOptions options, RXRange range, ErrorRef* error,
    RXRegexEnumerationOptions enumerationOptions, const RXReplacementBlock& block) {
    return replaceInPlaceUsingBlock(onString(__func__), receiver, pattern, options, range, error, enumerationOptions,
                                    block);
}

}  // namespace velora::formats::regex
