/*
 * Exercises the static RXRegexAdditions calls from outside: UTF-8 strings and patterns go in, and
 * the pieces, ranges, dictionaries, counts or errors that come back are compared with literal
 * values. Ranges are pairs of start and length counted in UTF-16 units, not bytes. The functions
 * share a string cache, so the fixture empties it before each test. A pattern that does not
 * compile shows as an empty or negative result, with an ErrorRef where the call takes one, whereas
 * bad ranges, captures and keys raise RXException.
 */
#include <gtest/gtest.h>

#include <unicode/uregex.h>

#include "formats/regex/RXException.h"
#include "formats/regex/RXRegexAdditions.h"
#include "formats/regex/RXRegexErrors.h"

using namespace velora::formats::regex;

using Strings = std::vector<std::string>;

class RXRegexAdditionsTest : public ::testing::Test {
protected:
    // The functions are static, so what one test leaves in the cache would still be there for the
    // next one in the same process.
    void SetUp() override { RXRegexAdditions::clearStringCache(); }
};

// Runs `call` and answers the exception it raised.
template <class Call>
RXException raised(Call call) {
    // Only RXException is caught here; an exception of another type passes on to the test
    // framework and fails the test there.
    try {
        call();
    } catch (const RXException& e) {
        return e;
    }
    // ADD_FAILURE records the failure and carries on, which a function with a return value needs,
    // as FAIL would return void. The exception with empty name and reason only satisfies the
    // return type.
    ADD_FAILURE() << "no exception";
    return RXException("", "");
}

TEST_F(RXRegexAdditionsTest, SplitsAtEveryMatchDroppingTrailingEmptyPieces) {
    // Empty pieces at the start or in the middle stay, those at the end go: "a,b,," is cut into
    // "a", "b", "" and "", and the last two are dropped. When nothing but empty pieces is left, as
    // for "" and ",,", the list is empty rather than holding one "".
    const struct {
        const char* subject;
        Strings pieces;
    } cases[] = {
        {"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}},
        {"a,b,,", {"a", "b"}}, {"a", {"a"}},          {"", {}},
        {",,", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RXRegexAdditions::componentsSeparatedByRegex(c.subject, ","), c.pieces) << c.subject;
    }
}

TEST_F(RXRegexAdditionsTest, SplitPutsCapturesAfterTheirPieceAndKeepsEscapedSeparators) {
    // The separator itself is lost in a split unless a group captures it. Here the matches at 1
    // and 3 each add their digit between the letters around them.
    EXPECT_EQ(RXRegexAdditions::componentsSeparatedByRegex("a1b2c", "([0-9])"), (Strings{"a", "1", "b", "2", "c"}));
    // The vCard reader splits structured values at ";" that no backslash precedes.
    EXPECT_EQ(RXRegexAdditions::componentsSeparatedByRegex("Doe;John\\;Jr;;Dr", "(?<!\\\\);"),
              (Strings{"Doe", "John\\;Jr", "", "Dr"}));
}

TEST_F(RXRegexAdditionsTest, MatchTestsFindPatternsAnywhereAndRefuseInvalidOnes) {
    const char* mobile = "(^13[4-9]|147|15[0-2]|15[7-9]|18[278])[0-9]{8}$";
    // 138 fits 13[4-9] and leaves exactly the eight digits that must reach the end; 133 in the
    // next check fits none of the alternatives.
    EXPECT_TRUE(RXRegexAdditions::isMatchedByRegex("13812345678", mobile));
    EXPECT_FALSE(RXRegexAdditions::isMatchedByRegex("13312345678", mobile));
    // An invalid pattern counts as "no match" in this short form; it neither raises nor reports an
    // error.
    EXPECT_FALSE(RXRegexAdditions::isMatchedByRegex("anything", "(unclosed"));
    // The range {1, 2} covers "bc", so the "a" at 0 is out of reach.
    EXPECT_FALSE(RXRegexAdditions::isMatchedByRegexInRange("abc", "a", {1, 2}));
}

TEST_F(RXRegexAdditionsTest, RangesCountUTF16UnitsOfNonAsciiSubjects) {
    // "é" is one unit, "😀" two (a surrogate pair).
    const std::string subject = "é😀x😀y";
    // The units are é at 0, the first 😀 at 1 and 2, x at 3, the second 😀 at 4 and 5, and y at 6. A
    // count in UTF-8 bytes would put x at 6.
    EXPECT_EQ(RXRegexAdditions::rangeOfRegex(subject, "x"), (RXRange{3, 1}));
    EXPECT_EQ(RXRegexAdditions::rangeOfRegex(subject, "😀y"), (RXRange{4, 3}));
    // {3, 4} covers "x😀y", so the first character matched is x and not é.
    EXPECT_EQ(RXRegexAdditions::stringByMatchingInRange(subject, ".", {3, 4}), "x");
    EXPECT_EQ(RXRegexAdditions::componentsSeparatedByRegex(subject, "😀"), (Strings{"é", "x", "y"}));
    // The range is that of the capture, not of the match: the match starts at é in 1, the group's
    // b stands at 3.
    EXPECT_EQ(RXRegexAdditions::rangeOfRegexCapture("aé(b)", "é\\((b)\\)", 1), (RXRange{3, 1}));
}

TEST_F(RXRegexAdditionsTest, MissingMatchesGiveEmptyResults) {
    EXPECT_EQ(RXRegexAdditions::rangeOfRegex("abc", "z"), RXRange::notFound());
    // No match gives nullopt, while a pattern that matches the empty string gives "". Callers can
    // tell the two apart, as "z*" shows by matching nothing at position 0.
    EXPECT_EQ(RXRegexAdditions::stringByMatching("abc", "z"), std::nullopt);
    EXPECT_EQ(RXRegexAdditions::stringByMatching("abc", "z*"), "");
    EXPECT_EQ(RXRegexAdditions::captureComponentsMatchedByRegex("abc", "(z)"), Strings{});
    EXPECT_EQ(RXRegexAdditions::componentsMatchedByRegex("abc", "z"), Strings{});
    // A pattern without a match still gives a dictionary, an empty one, so the result can be used
    // without a null check.
    const DictRef none = RXRegexAdditions::dictionaryByMatchingRegex("abc", "(z)", {{"k", 1}});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(RXRegexAdditionsTest, CollectsMatchesAndCaptures) {
    const std::string text = "see http://a.cn and https://b.com/x now";
    EXPECT_EQ(RXRegexAdditions::componentsMatchedByRegex(text, "https?://[^ ]+"),
              (Strings{"http://a.cn", "https://b.com/x"}));
    // The matches are "a1", "b" and "c3". Capture 2 takes no part in "b" and still adds "", which
    // keeps the list in step with the matches.
    EXPECT_EQ(RXRegexAdditions::componentsMatchedByRegexCapture("a1 b c3", "([a-z])([0-9])?", 2),
              (Strings{"1", "", "3"}));
    // This form stops at the first match and puts the whole match before its captures; the arrayOf
    // form below gives one such list for each match.
    EXPECT_EQ(RXRegexAdditions::captureComponentsMatchedByRegex("k=v; x=y", "(\\w)=(\\w)"),
              (Strings{"k=v", "k", "v"}));
    EXPECT_EQ(RXRegexAdditions::arrayOfCaptureComponentsMatchedByRegex("k=v; x=y", "(\\w)=(\\w)"),
              (std::vector<Strings>{{"k=v", "k", "v"}, {"x=y", "x", "y"}}));
}

TEST_F(RXRegexAdditionsTest, DictionariesMapKeysToCapturesAndLeaveOutUnmatchedOnes) {
    // Capture 3 is the digit inside the optional group 2, so the value comes without its "=". In
    // the second match, "b", it takes no part and the key "value" is left out instead of being
    // mapped to "".
    const RXKeysAndCaptures keys = {{"name", 1}, {"value", 3}};
    const DictRef first = RXRegexAdditions::dictionaryByMatchingRegex("a=1 b", "(\\w)(=(\\d))?", keys);
    EXPECT_EQ(*first, *Dict::make({{"name", "a"}, {"value", "1"}}));
    const auto all = RXRegexAdditions::arrayOfDictionariesByMatchingRegex("a=1 b", "(\\w)(=(\\d))?", keys);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ(*(*all)[1], *Dict::make({{"name", "b"}}));
}

TEST_F(RXRegexAdditionsTest, KeyListsStopAtNilKeyAndAfterSixtyTwoPairs) {
    RXKeysAndCaptures keys;
    // The keys all differ and all take capture 0, so the size of the dictionary is the number of
    // pairs that were read: 62 of the 70.
    for (int i = 0; i < 70; ++i) keys.push_back({"k" + std::to_string(i), 0});
    EXPECT_EQ(RXRegexAdditions::dictionaryByMatchingRegex("x", "x", keys)->size(), 62u);
    // A null key ends the list quietly here, and "b" behind it is not read. In the form that takes
    // arrays and a count, a null key raises instead.
    const RXKeysAndCaptures stopped = {{"a", 0}, {Value(), 0}, {"b", 0}};
    EXPECT_EQ(RXRegexAdditions::dictionaryByMatchingRegex("x", "x", stopped)->keys(), (std::vector<std::string>{"a"}));
}

TEST_F(RXRegexAdditionsTest, ReplacesWithTemplatesWithinTheRange) {
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegex("a1b22", "(\\d+)", "<$1>"), "a<1>b<22>");
    // The result holds only the text of the range, not the whole subject: {2, 3} is "b2c", which
    // becomes "b#c".
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegexWithStringRange("a1b2c3", "\\d", "#", {2, 3}),
              "b#c");
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegex("same", "z", "#"), "same");
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegex("abc", ".", ""), "");
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegex("日本", "本", "😀"), "日😀");
}

TEST_F(RXRegexAdditionsTest, ReplacementLongerThanTheFirstEstimateIsRetriedToTheSameResult) {
    // Ten one-unit matches, each replaced by ten units: 100 units against a first estimate of 51.
    const std::string expected(100, 'x');
    EXPECT_EQ(RXRegexAdditions::stringByReplacingOccurrencesOfRegex("abcdefghij", ".", "xxxxxxxxxx"), expected);
}

TEST_F(RXRegexAdditionsTest, ReplacesInPlaceOnlyWhenSomethingMatched) {
    std::string text = "a-b-c";
    // The return value is the number of replacements. 0 means that nothing matched and -1 that the
    // pattern did not compile; in both cases the string keeps its text.
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegex(text, "-", "+"), 2);
    EXPECT_EQ(text, "a+b+c");
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegex(text, "-", "+"), 0);
    EXPECT_EQ(text, "a+b+c");
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegex(text, "(", "+"), -1);
    EXPECT_EQ(text, "a+b+c");
    std::string accented = "é-é-é";
    // é stands at 0, 2 and 4, and {2, 3} covers units 2 to 4. Two are replaced, and the one before
    // the range stays in the string.
    EXPECT_EQ(RXRegexAdditions::replaceOccurrencesOfRegexWithStringRange(accented, "é", "e", {2, 3}), 2);
    EXPECT_EQ(accented, "é-e-e");
    // The cache must not serve the old text for the changed string.
    EXPECT_EQ(RXRegexAdditions::componentsMatchedByRegex(accented, "é"), Strings{"é"});
}

TEST_F(RXRegexAdditionsTest, InvalidPatternReportsCompileErrorWithPosition) {
    ErrorRef error;
    // nullopt marks the failure, as an empty list is a valid answer for a subject such as "".
    EXPECT_EQ(RXRegexAdditions::componentsSeparatedByRegexOptionsRangeError("abc", "ab(c", 0, RXRange::whole(), &error),
              std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), RXRegexErrors::kDomain);
    EXPECT_EQ(error->code(), U_REGEX_MISMATCHED_PAREN);
    EXPECT_EQ(error->localizedDescription(), RXRegexErrors::kCompileFailed);
    const DictRef& info = error->userInfo();
    EXPECT_EQ(info->get(RXRegexErrors::kRegexKey), Value("ab(c"));
    EXPECT_EQ(info->get(RXRegexErrors::kErrorNameKey), Value("U_REGEX_MISMATCHED_PAREN"));
    EXPECT_TRUE(info->contains(RXRegexErrors::kLineKey));
    EXPECT_TRUE(info->contains(RXRegexErrors::kOffsetKey));
    // The error pointer may be null; the failure then shows only in the result.
    EXPECT_EQ(RXRegexAdditions::rangeOfRegexOptionsInRangeCaptureError("abc", "[", 0, RXRange::whole(), 0, nullptr),
              RXRange::notFound());
    // A failure is -1 because 0 is the proper count for a pattern without groups.
    EXPECT_EQ(RXRegexAdditions::captureCountForRegexOptionsError("(a)(b", 0, &error), -1);
    EXPECT_EQ(error->code(), U_REGEX_MISMATCHED_PAREN);
}

TEST_F(RXRegexAdditionsTest, OptionsGoToICUAsFlags) {
    // The ICU constant is passed as it is. The check after it runs the same pattern without the
    // flag and must not match.
    EXPECT_TRUE(RXRegexAdditions::isMatchedByRegexOptionsInRangeError("ABC", "b", UREGEX_CASE_INSENSITIVE,
                                                                      RXRange::whole(), nullptr));
    EXPECT_FALSE(RXRegexAdditions::isMatchedByRegex("ABC", "b"));
}

TEST_F(RXRegexAdditionsTest, CaptureCountsAndValidity) {
    // Nested groups count on their own: (a), (b(c)) and (c) make 3.
    EXPECT_EQ(RXRegexAdditions::captureCountForRegex("(a)(b(c))"), 3);
    EXPECT_EQ(RXRegexAdditions::captureCount("abc"), 0);
    EXPECT_TRUE(RXRegexAdditions::isRegexValid("a+"));
    EXPECT_FALSE(RXRegexAdditions::isRegexValid("a{"));
    ErrorRef error;
    // The pattern "a" is valid by itself, so the refusal can only come from the option bits.
    EXPECT_FALSE(RXRegexAdditions::isRegexValidWithOptions("a", 0x40000000, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), U_REGEX_INVALID_FLAG);
}

TEST_F(RXRegexAdditionsTest, BadArgumentsRaiseNamedExceptions) {
    // Each row keeps its call unrun until raised() invokes it. In the first row the pattern would
    // not compile either, yet the range {3, 10}, which ends at 13 in a subject of 5 units, decides
    // which failure is seen.
    const struct {
        std::function<void()> call;
        const char* name;
        const char* message;
    } cases[] = {
        {[] { RXRegexAdditions::isMatchedByRegexInRange("abcde", "(", {3, 10}); }, RXException::kRange,
         "Range or index out of bounds."},
        {[] { RXRegexAdditions::rangeOfRegexCapture("abc", "(a)", 2); }, RXException::kInvalidArgument,
         "The capture argument is not valid."},
        {[] { RXRegexAdditions::componentsMatchedByRegexCapture("abc", "a", -1); }, RXException::kInvalidArgument,
         "The capture argument is not valid."},
        {[] { RXRegexAdditions::dictionaryByMatchingRegex("abc", "(a)", {{"k", 2}}); },
         RXException::kInvalidArgument, "The capture argument 2 (capture 1 of 1) for key 'k' is not valid."},
        {[] {
             // The message counts keys from 1, so the null key at index 1 is "key 2 of 2".
             const Value keys[] = {"a", Value()};
             const int captures[] = {0, 0};
             RXRegexAdditions::dictionaryByMatchingRegexOptionsRangeErrorWithKeysForCapturesCount(
                 "abc", "a", 0, RXRange::whole(), nullptr, keys, captures, 2);
         },
         RXException::kInvalidArgument, "The capture key (key 2 of 2) is NULL."},
        {[] {
             // Even with a count of 0 a null keys array is refused.
             RXRegexAdditions::arrayOfDictionariesByMatchingRegexOptionsRangeErrorWithKeysForCapturesCount(
                 "abc", "a", 0, RXRange::whole(), nullptr, nullptr, nullptr, 0);
         },
         RXException::kInvalidArgument, "The keys argument is NULL."},
    };
    for (const auto& c : cases) {
        const RXException e = raised(c.call);
        EXPECT_EQ(e.name(), c.name);
        // The reason starts with a class and method prefix that differs from call to call, so only
        // its fixed start and its end, the message, are compared.
        EXPECT_TRUE(e.reason().starts_with("*** -[RXRegexAdditions ")) << e.reason();
        EXPECT_TRUE(e.reason().ends_with(std::string("]: ") + c.message)) << e.reason();
    }
}
