/*
 * Covers the regular expression calls that hand each match or piece to a block: enumerating,
 * splitting, and replacing into a new string or in place. Passes records what a block was given in
 * each pass and can ask for a stop, and the tests then compare counts, strings and ranges. Ranges
 * are pairs of location and length, counted in characters of the subject and not in UTF-8 bytes
 * for the text used here. An invalid pattern is reported through the error argument, whereas
 * invalid options or ranges raise RXException.
 */
#include <gtest/gtest.h>

#include "formats/regex/RXException.h"
#include "formats/regex/RXRegexAdditions.h"
#include "formats/regex/RXRegexErrors.h"

using namespace velora::formats::regex;

using Strings = std::vector<std::string>;

namespace {

// Every pass a block saw: its count, strings and ranges.
struct Passes {
    std::vector<std::int64_t> counts;
    std::vector<Strings> strings;
    std::vector<std::vector<RXRange>> ranges;
    bool stringsAbsent = false;

    // The block keeps a pointer to this object, which must therefore outlive the call it is passed
    // to. With the default of -1 it never asks for a stop, since the number of passes is at least
    // 1 when it is compared.
    RXEnumerationBlock recorder(int stopAfter = -1) {
        return [this, stopAfter](std::int64_t count, std::span<const std::string> captured,
                                 std::span<const RXRange> capturedRanges, bool& stop) {
            counts.push_back(count);
            // The spans belong to the caller, so their contents are copied; keeping the spans
            // would tie the record to storage that later passes may change.
            strings.emplace_back(captured.begin(), captured.end());
            ranges.emplace_back(capturedRanges.begin(), capturedRanges.end());
            stringsAbsent = captured.empty();
            stop = static_cast<int>(counts.size()) == stopAfter;
        };
    }
    // Uses at(0), so it throws if a pass came without captured strings.
    Strings firsts() const {
        Strings out;
        for (const auto& s : strings) out.push_back(s.at(0));
        return out;
    }
};

}  // namespace

TEST(RXBlockEnumerationTest, EnumeratesMatchesWithCapturesAndStopsWhenAsked) {
    Passes passes;
    EXPECT_TRUE(RXRegexAdditions::enumerateStringsMatchedByRegex("a1 b2 c3", "([a-z])(\\d)", passes.recorder(2)));
    // Each count is 3: the whole match and its two groups. Stopping after the second pass leaves
    // c3 unseen, and the call still returns true.
    EXPECT_EQ(passes.counts, (std::vector<std::int64_t>{3, 3}));
    EXPECT_EQ(passes.strings, (std::vector<Strings>{{"a1", "a", "1"}, {"b2", "b", "2"}}));
    // The second match b2 starts at 3 with length 2; its groups are b at 3 and 2 at 4.
    EXPECT_EQ(passes.ranges[1], (std::vector<RXRange>{{3, 2}, {3, 1}, {4, 1}}));
}

TEST(RXBlockEnumerationTest, EnumeratesPiecesDroppingTrailingEmptyOnes) {
    const struct {
        // An empty piece between two commas is kept, but those at the end are dropped. An empty
        // subject gives no pass at all and still counts as success.
        const char* subject;
        Strings pieces;
    } cases[] = {{"a,,b", {"a", "", "b"}}, {"a,b,,", {"a", "b"}}, {"", {}}, {"é,😀", {"é", "😀"}}};
    for (const auto& c : cases) {
        Passes passes;
        EXPECT_TRUE(RXRegexAdditions::enumerateStringsSeparatedByRegex(c.subject, ",", passes.recorder()));
        EXPECT_EQ(passes.firsts(), c.pieces) << c.subject;
    }
}

TEST(RXBlockEnumerationTest, WithoutCapturedStringsOnlyRangesAreGiven) {
    Passes passes;
    EXPECT_TRUE(RXRegexAdditions::enumerateStringsMatchedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
        "xéx", "x", 0, RXRange::whole(), nullptr, RXBlockEnumeration::kNoCapturedStrings, passes.recorder()));
    EXPECT_TRUE(passes.stringsAbsent);
    // The second x is at 2, because é counts as one although it takes two bytes in UTF-8.
    EXPECT_EQ(passes.ranges, (std::vector<std::vector<RXRange>>{{{0, 1}}, {{2, 1}}}));
}

TEST(RXBlockEnumerationTest, ReplacesWithBlockResultsDeletingOnNothingAndKeepingTheRestAfterStop) {
    // Uses s[1], the first group, so its pattern needs one if it is to match. The last call below
    // passes a pattern without a group, which is fine only because z never matches.
    const auto upper = [](std::int64_t, std::span<const std::string> s, std::span<const RXRange>,
                          bool&) -> std::optional<std::string> { return "<" + s[1] + ">"; };
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegexUsingBlock("a1b22c", "(\\d+)", upper),
              "a<1>b<22>c");
    const auto deleteFirstThenStop = [](std::int64_t, std::span<const std::string>, std::span<const RXRange>,
                                        bool& stop) -> std::optional<std::string> {
        // The result of the pass that asks for the stop is still used: the 1 is deleted, and 2 and
        // 3 stay.
        stop = true;
        return std::nullopt;
    };
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegexUsingBlock("a1b2c3", "\\d", deleteFirstThenStop),
              "ab2c3");
    // With no match the call returns the text of the range alone, three characters from position
    // 1, and not the whole subject.
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
                  "a1b2c3", "z", 0, {1, 3}, nullptr, 0, upper),
              "1b2");
}

TEST(RXBlockEnumerationTest, ReplacesInPlaceOnlyAfterMatches) {
    const auto star = [](std::int64_t, std::span<const std::string>, std::span<const RXRange>,
                         bool&) -> std::optional<std::string> { return "*"; };
    std::string text = "é1é2";
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegexUsingBlock(text, "\\d", star), 2);
    EXPECT_EQ(text, "é*é*");
    // The digits are gone after the first call, so nothing matches; the count is 0 and the text
    // stays as it was.
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegexUsingBlock(text, "\\d", star), 0);
    EXPECT_EQ(text, "é*é*");
    // The range starts behind the first é, so only the second one is replaced and the count is 1.
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
                  text, "é", 0, {1, RXRange::kToEnd}, nullptr, 0, star),
              1);
    EXPECT_EQ(text, "é***");
}

TEST(RXBlockEnumerationTest, BlocksMayUseRegularExpressionsAndChangeTheSubject) {
    std::string subject = "a1 b2";
    Strings inner;
    EXPECT_TRUE(RXRegexAdditions::enumerateStringsMatchedByRegex(
        subject, "\\w\\d", [&](std::int64_t, std::span<const std::string> s, std::span<const RXRange>, bool&) {
            // A nested call in the middle of an enumeration must not disturb the outer one.
            inner.push_back(*RXRegexAdditions::stringByMatching(s[0], "\\d"));
            // The first pass already changes the subject, yet the second must still deliver b2, so
            // the enumeration may not read from the caller's string between passes.
            subject = "changed";
        }));
    EXPECT_EQ(inner, (Strings{"1", "2"}));
}

TEST(RXBlockEnumerationTest, InvalidPatternLeavesOnlyTheCompileError) {
    ErrorRef error;
    std::string text = "abc";
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
                  text, "(", 0, RXRange::whole(), &error, 0,
                  [](std::int64_t, std::span<const std::string>, std::span<const RXRange>,
                     bool&) -> std::optional<std::string> { return "x"; }),
              -1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), RXRegexErrors::kCompileFailed);
    EXPECT_EQ(text, "abc");
}

TEST(RXBlockEnumerationTest, InvalidEnumerationOptionsAndRangesRaise) {
    const auto ignore = [](std::int64_t, std::span<const std::string>, std::span<const RXRange>, bool&) {};
    const struct {
        RXRegexEnumerationOptions options;
        RXRange range;
        const char* name;
    } cases[] = {
        {RXBlockEnumeration::kNoCapturedStrings | RXBlockEnumeration::kCapturedStringsReused, RXRange::whole(),
         RXException::kInvalidArgument},
        {RXBlockEnumeration::kReleaseStringReturnedByReplacementBlock, RXRange::whole(), RXException::kInvalidArgument},
        {0x1, RXRange::whole(), RXException::kInvalidArgument},
        {0, {2, 5}, RXException::kRange},
    };
    for (const auto& c : cases) {
        try {
            RXRegexAdditions::enumerateStringsMatchedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
                "abc", "a", 0, c.range, nullptr, c.options, ignore);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no exception for options " << c.options;
        } catch (const RXException& e) {
            EXPECT_EQ(e.name(), c.name);
        }
    }
}

TEST(RXBlockEnumerationTest, ReusedCapturedStringsCarryEachMatch) {
    Passes passes;
    EXPECT_TRUE(RXRegexAdditions::enumerateStringsMatchedByRegexOptionsInRangeErrorEnumerationOptionsUsingBlock(
        "ab", ".", 0, RXRange::whole(), nullptr, RXBlockEnumeration::kCapturedStringsReused, passes.recorder()));
    // The strings may be reused from pass to pass, but the recorder copied them each time, so the
    // first pass still reads a.
    EXPECT_EQ(passes.firsts(), (Strings{"a", "b"}));
}
