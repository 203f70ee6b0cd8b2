/*
 * Tests RXRegexOperation directly. An operation is built from its kind, pattern, subject and
 * range, given what that kind needs through setters, run, and then asked for its results. run()
 * answers true when there is a result and false when the pattern does not compile or a replacement
 * found nothing; bad arguments raise RXException. The operations work on the shared cache, so the
 * tests also check that a raise leaves it unlocked.
 */
#include "formats/regex/RXRegexOperation.h"

#include <gtest/gtest.h>

#include <future>

#include "formats/regex/RXRegexAdditions.h"

using namespace velora::formats::regex;
using namespace velora::platform;

namespace {

using Strings = std::vector<std::string>;
const RXCaller kCaller{'-', "operationTest:"};

// Fixes the options at 0. Capture, keys and replacement are not set here, so a test must set those
// its operation needs before run().
RXRegexOperation operation(RXRegexOp op, std::string_view pattern, std::string_view subject,
                           RXRange range = RXRange::whole(), ErrorRef* error = nullptr) {
    return RXRegexOperation(kCaller, op, pattern, 0, subject, range, error);
}

// True when another thread can run an operation over the shared cache.
bool cacheIsFree() {
    // The probe runs on a second thread, because success on the thread that ran the operation
    // would not prove that others can get in.
    auto other = std::async(std::launch::async, [] { return RXRegexAdditions::isMatchedByRegex("abc", "b"); });
    return other.wait_for(std::chrono::seconds(10)) == std::future_status::ready && other.get();
}

TEST(RXRegexOperationTest, BadArgumentsRaiseOnceTheCacheIsFreeAgain) {
    struct Case {
        RXRegexOp op;
        RXRange range;
        int capture;
        const char* exception;
    };
    // In turn: a range ending at 7 in a subject of 3 units, capture 2 of a pattern with one group,
    // and a negative capture.
    const Case cases[] = {
        {RXRegexOp::Range, {2, 5}, 0, RXException::kRange},
        {RXRegexOp::Range, RXRange::whole(), 2, RXException::kInvalidArgument},
        {RXRegexOp::MatchedStrings, RXRange::whole(), -1, RXException::kInvalidArgument},
    };
    for (const auto& c : cases) {
        auto op = operation(c.op, "(b)", "abc", c.range);
        op.setCapture(c.capture);
        try {
            op.run();
            ADD_FAILURE() << "no exception for capture " << c.capture;
        } catch (const RXException& raised) {
            EXPECT_EQ(raised.name(), c.exception);
        }
        // The operation is still alive here, so the cache must have been freed by run() itself and
        // not by the destructor.
        EXPECT_TRUE(cacheIsFree());
    }
    // No keys were set, and dictionaries cannot be built without them.
    auto dictionaries = operation(RXRegexOp::Dictionaries, "(b)", "abc");
    EXPECT_THROW(dictionaries.run(), RXException);
}

TEST(RXRegexOperationTest, APatternThatDoesNotCompileGivesNoResultAndAnError) {
    ErrorRef error;
    auto broken = operation(RXRegexOp::MatchedStrings, "(unclosed", "abc", RXRange::whole(), &error);
    EXPECT_FALSE(broken.run());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), RXRegexErrors::kDomain);

    // The out-parameter speaks of the latest run only.
    auto fine = operation(RXRegexOp::MatchedStrings, "b", "abc", RXRange::whole(), &error);
    EXPECT_TRUE(fine.run());
    EXPECT_FALSE(error);
}

TEST(RXRegexOperationTest, ResultsAreCutPerMatchWithCapturesThatTookNoPart) {
    auto lists = operation(RXRegexOp::CaptureLists, "(\\w)(=(\\w))?", "k=v x");
    ASSERT_TRUE(lists.run());
    // A capture that took no part is "" in a list, so each list has the whole match and three
    // captures. The dictionaries below leave its key out instead.
    EXPECT_EQ(lists.groups(), (std::vector<Strings>{{"k=v", "k", "=v", "v"}, {"x", "x", "", ""}}));

    const Value keys[] = {Value("name"), Value("value")};
    const int captures[] = {1, 3};
    auto dictionaries = operation(RXRegexOp::Dictionaries, "(\\w)(=(\\w))?", "k=v x");
    dictionaries.setKeys(keys, captures, 2);
    ASSERT_TRUE(dictionaries.run());
    const auto found = dictionaries.dictionaries();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(*found[0], *Dict::make({{"name", "k"}, {"value", "v"}}));
    EXPECT_EQ(*found[1], *Dict::make({{"name", "x"}}));
}

TEST(RXRegexOperationTest, AReplacementGoesBackIntoTheReceiverWithinTheRangeOnly) {
    std::string receiver = "a-b-c-d";
    // The range {2, 3} covers "b-c", so only the hyphen at 3 is replaced; those at 1 and 5 lie
    // outside and come back unchanged.
    auto replace = operation(RXRegexOp::Replace, "-", receiver, {2, 3});
    replace.setReplacement("+");
    replace.setMutableReceiver(&receiver);
    EXPECT_TRUE(replace.run());
    EXPECT_EQ(replace.replacedCount(), 1);
    EXPECT_EQ(receiver, "a-b+c-d");

    // Nothing matched: the receiver stays as it is and there is no new text.
    std::string unchanged = "abc";
    auto none = operation(RXRegexOp::Replace, "-", unchanged);
    none.setReplacement("+");
    none.setMutableReceiver(&unchanged);
    // false is no failure here: the count of 0 tells it apart from a pattern that does not
    // compile, which the in-place calls report as -1.
    EXPECT_FALSE(none.run());
    EXPECT_EQ(none.replacedCount(), 0);
    EXPECT_EQ(unchanged, "abc");
}

}  // namespace
