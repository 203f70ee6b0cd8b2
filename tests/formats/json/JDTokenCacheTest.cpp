/*
 * Tests the cache that lets a decoder reuse the values of repeated JSON tokens. A helper scans a
 * single token and looks it up, counting how often a number really has to be converted. A lookup
 * gives the value and the entry that holds it, and the entry is null for values that are not kept.
 * The tests check what counts as the same value, what is too long to keep, and that colliding
 * hashes, a full cache and clearing still give right answers.
 */
#include "formats/json/JDTokenCache.h"

#include <gtest/gtest.h>

#include "formats/json/JDDictionary.h"
#include "formats/json/JDParseState.h"

using namespace velora::formats::json;

namespace {

// Scans the one token of a JSON text, as the decoder's scanner reads it, and
// looks it up as the decoder does.
class ScannedToken {
public:
    // The added blank ends the token, since a number that runs into the end of the buffer is
    // refused. The text is held as a member so that it lives as long as the state that scans it.
    explicit ScannedToken(const std::string& text) : input_(text + " "), state_(JDParseStrict) {
        state_.begin(input_);
        EXPECT_TRUE(state_.nextToken()) << text;
    }
    const JDParseToken& token() const { return state_.token(); }
    JDTokenCache::Lookup lookUpIn(JDTokenCache& cache) {
        // The callback runs only when the cache needs a number converted, so the counter tells a
        // hit from a miss.
        return *cache.objectFor(state_.token(), [this] {
            ++conversions;
            return state_.convertNumber();
        });
    }
    int conversions = 0;

private:
    std::string input_;
    JDParseState state_;
};

TEST(JDTokenCacheTest, RepeatedValuesAreServedFromTheirEntry) {
    JDTokenCache cache;
    const JDTokenCache::Lookup first = ScannedToken("\"name\"").lookUpIn(cache);
    // The lookup refers to the value inside the entry, so equal addresses prove that the second
    // lookup made no new value.
    const Value* stored = &first.object;
    const JDTokenCache::Lookup again = ScannedToken("\"n\\u0061me\"").lookUpIn(cache);
    EXPECT_EQ(again.item, first.item);
    EXPECT_EQ(&again.object, stored);
    EXPECT_EQ(again.object, Value("name"));
    EXPECT_EQ(cache.usedCount(), 1u);
}

TEST(JDTokenCacheTest, KindsAndBytesKeepEqualLookingValuesApart) {
    struct Case {
        const char* text;
        Value expected;
        Value::Type type;
    };
    // The first three look alike but differ in kind, and a hit must bring back that kind. -0 is a
    // double because an integer cannot hold its sign.
    const Case cases[] = {
        {"1", Value(1), Value::Type::Int},
        {"1.0", Value(1.0), Value::Type::Double},
        {"\"1\"", Value("1"), Value::Type::String},
        {"-1", Value(-1), Value::Type::Int},
        {"18446744073709551615", Value(UINT64_MAX), Value::Type::UInt},
        {"-0", Value(-0.0), Value::Type::Double},
    };
    JDTokenCache cache;
    // The second round is answered from the entries made in the first, so the types are checked
    // for fresh and for kept values.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            const Value& object = ScannedToken(c.text).lookUpIn(cache).object;
            EXPECT_EQ(object, c.expected) << c.text;
            EXPECT_EQ(object.type(), c.type) << c.text;
        }
    }
    EXPECT_EQ(cache.usedCount(), std::size(cases) - 1) << "every value but the long number is kept";
}

// The saving of the cache: a number it knows is not converted again. Long
// numbers are not kept; the same value written otherwise is another entry.
TEST(JDTokenCacheTest, RepeatedShortNumbersAreConvertedOnce) {
    JDTokenCache cache;
    ScannedToken first("2.5E-3");
    const JDTokenCache::Lookup stored = first.lookUpIn(cache);
    EXPECT_EQ(stored.object, Value(0.0025));
    EXPECT_EQ(first.conversions, 1);
    ScannedToken again("2.5E-3");
    EXPECT_EQ(again.lookUpIn(cache).item, stored.item);
    EXPECT_EQ(again.conversions, 0);
    ScannedToken otherText("2.5e-3");
    EXPECT_EQ(otherText.lookUpIn(cache).object, Value(0.0025));
    EXPECT_EQ(otherText.conversions, 1);
    // Nine digits are already too long to keep, so both rounds convert, and the entry pointer
    // stays null.
    for (int round = 0; round < 2; ++round) {
        ScannedToken longNumber("123456789");
        const JDTokenCache::Lookup lookup = longNumber.lookUpIn(cache);
        EXPECT_EQ(lookup.object, Value(123456789));
        EXPECT_EQ(lookup.item, nullptr);
        EXPECT_EQ(longNumber.conversions, 1);
    }
    // One entry for each spelling, with E and with e.
    EXPECT_EQ(cache.usedCount(), 2u);
}

TEST(JDTokenCacheTest, EqualHashesOfDifferentTextsNeverShareAnEntry) {
    const ScannedToken first("\"aaabA\"");
    const ScannedToken second("\"aaacb\"");
    // If the hash changes, this pair no longer collides and the test would prove nothing, so it
    // stops here and a new pair has to be found.
    ASSERT_EQ(first.token().valueHash, second.token().valueHash);
    JDTokenCache cache;
    // Asking for both in turn, twice, shows that the text is compared after the hash, whichever of
    // the two was stored last.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(cache.objectFor(first.token()).object, Value("aaabA"));
        EXPECT_EQ(cache.objectFor(second.token()).object, Value("aaacb"));
    }
}

TEST(JDTokenCacheTest, EmptyStringIsNeverStored) {
    JDTokenCache cache;
    const JDTokenCache::Lookup lookup = ScannedToken("\"\"").lookUpIn(cache);
    EXPECT_EQ(lookup.object, Value(""));
    // A null entry is a normal answer, so users of a lookup must be ready for it, as keyHash below
    // is.
    EXPECT_EQ(lookup.item, nullptr);
    EXPECT_EQ(cache.usedCount(), 0u);
}

// A string past the short-string size is made afresh (copying it out of the
// cache would cost as much); its decoded length is what counts.
TEST(JDTokenCacheTest, OnlyShortStringsAreStored) {
    JDTokenCache cache;
    const std::string longest(JDTokenCache::kStringTextLength, 'k');
    for (int round = 0; round < 2; ++round) {
        EXPECT_NE(ScannedToken('"' + longest + '"').lookUpIn(cache).item, nullptr);
        // The escape takes six characters but decodes to one "k", so this string is just one byte
        // past the limit.
        const JDTokenCache::Lookup lookup = ScannedToken("\"\\u006b" + longest + '"').lookUpIn(cache);
        EXPECT_EQ(lookup.object, Value("k" + longest));
        EXPECT_EQ(lookup.item, nullptr);
    }
    EXPECT_EQ(cache.usedCount(), 1u);
}

TEST(JDTokenCacheTest, KeyHashIsTakenOnceAndKept) {
    JDTokenCache cache;
    JDTokenCacheItem* item = ScannedToken("\"key\"").lookUpIn(cache).item;
    ASSERT_NE(item, nullptr);
    // The first call computes the hash and stores it in the entry, which the next line reads back.
    // Without an entry the hash is computed afresh from the text.
    EXPECT_EQ(JDTokenCache::keyHash(item, "key"), JDDictionary::keyHash("key"));
    EXPECT_EQ(item->platformHash, JDDictionary::keyHash("key"));
    EXPECT_EQ(JDTokenCache::keyHash(nullptr, "other"), JDDictionary::keyHash("other"));
}

TEST(JDTokenCacheTest, FullCacheReplacesEntriesAndStillAnswersRight) {
    JDTokenCache cache;
    for (int round = 0; round < 2; ++round) {
        // Offers ten thousand different values, strings and short numbers mixed; the second round
        // repeats them after many have displaced each other.
        for (int i = 0; i < 5000; ++i) {
            const std::string text = "v" + std::to_string(i);
            EXPECT_EQ(ScannedToken("\"" + text + "\"").lookUpIn(cache).object, Value(text));
            EXPECT_EQ(ScannedToken(std::to_string(i)).lookUpIn(cache).object, Value(i));
        }
    }
    EXPECT_LE(cache.usedCount(), JDTokenCache::kCount);
    // Entries should spread over the slots; if many values fought over a few of them, most of the
    // cache would lie idle.
    EXPECT_GT(cache.usedCount(), JDTokenCache::kCount / 2);
}

TEST(JDTokenCacheTest, ClearEmptiesEveryEntry) {
    JDTokenCache cache;
    for (int i = 0; i < 100; ++i) ScannedToken(std::to_string(i)).lookUpIn(cache);
    cache.clear();
    EXPECT_EQ(cache.usedCount(), 0u);
    // 7 was among the numbers cached before, so a count of 1 afterwards shows that it was entered
    // anew.
    EXPECT_EQ(ScannedToken("7").lookUpIn(cache).object, Value(7));
    EXPECT_EQ(cache.usedCount(), 1u);
}

}  // namespace
