#include "formats/json/JDTokenCache.h"

#include <gtest/gtest.h>

#include "formats/json/JDDictionary.h"
#include "formats/json/JDParseState.h"

using namespace velora::formats::json;

namespace {

// Scans the one token of a JSON text, as the decoder's scanner reads it.
class ScannedToken {
public:
    explicit ScannedToken(const std::string& text) : input_(text + " "), state_(JDParseStrict) {
        state_.begin(input_);
        EXPECT_TRUE(state_.nextToken()) << text;
    }
    const JDParseToken& token() const { return state_.token(); }

private:
    std::string input_;
    JDParseState state_;
};

TEST(JDTokenCacheTest, RepeatedValuesAreServedFromTheirEntry) {
    JDTokenCache cache;
    const JDTokenCache::Lookup first = cache.objectFor(ScannedToken("\"name\"").token());
    const Value* stored = &first.object;
    const JDTokenCache::Lookup again = cache.objectFor(ScannedToken("\"n\\u0061me\"").token());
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
    const Case cases[] = {
        {"1", Value(1), Value::Type::Int},
        {"1.0", Value(1.0), Value::Type::Double},
        {"\"1\"", Value("1"), Value::Type::String},
        {"-1", Value(-1), Value::Type::Int},
        {"18446744073709551615", Value(UINT64_MAX), Value::Type::UInt},
        {"-0", Value(-0.0), Value::Type::Double},
    };
    JDTokenCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            const Value& object = cache.objectFor(ScannedToken(c.text).token()).object;
            EXPECT_EQ(object, c.expected) << c.text;
            EXPECT_EQ(object.type(), c.type) << c.text;
        }
    }
    EXPECT_EQ(cache.usedCount(), std::size(cases));
}

TEST(JDTokenCacheTest, EqualHashesOfDifferentTextsNeverShareAnEntry) {
    const ScannedToken first("\"aaabA\"");
    const ScannedToken second("\"aaacb\"");
    ASSERT_EQ(first.token().valueHash, second.token().valueHash);
    JDTokenCache cache;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(cache.objectFor(first.token()).object, Value("aaabA"));
        EXPECT_EQ(cache.objectFor(second.token()).object, Value("aaacb"));
    }
}

TEST(JDTokenCacheTest, EmptyStringIsNeverStored) {
    JDTokenCache cache;
    const JDTokenCache::Lookup lookup = cache.objectFor(ScannedToken("\"\"").token());
    EXPECT_EQ(lookup.object, Value(""));
    EXPECT_EQ(lookup.item, nullptr);
    EXPECT_EQ(cache.usedCount(), 0u);
}

TEST(JDTokenCacheTest, KeyHashIsTakenOnceAndKept) {
    JDTokenCache cache;
    JDTokenCacheItem* item = cache.objectFor(ScannedToken("\"key\"").token()).item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(JDTokenCache::keyHash(item, "key"), JDDictionary::keyHash("key"));
    EXPECT_EQ(item->platformHash, JDDictionary::keyHash("key"));
    EXPECT_EQ(JDTokenCache::keyHash(nullptr, "other"), JDDictionary::keyHash("other"));
}

TEST(JDTokenCacheTest, FullCacheReplacesEntriesAndStillAnswersRight) {
    JDTokenCache cache;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) {
            const std::string text = "v" + std::to_string(i);
            EXPECT_EQ(cache.objectFor(ScannedToken("\"" + text + "\"").token()).object, Value(text));
            EXPECT_EQ(cache.objectFor(ScannedToken(std::to_string(i)).token()).object, Value(i));
        }
    }
    EXPECT_LE(cache.usedCount(), JDTokenCache::kCount);
    EXPECT_GT(cache.usedCount(), JDTokenCache::kCount / 2);
}

TEST(JDTokenCacheTest, ClearEmptiesEveryEntry) {
    JDTokenCache cache;
    for (int i = 0; i < 100; ++i) cache.objectFor(ScannedToken(std::to_string(i)).token());
    cache.clear();
    EXPECT_EQ(cache.usedCount(), 0u);
    EXPECT_EQ(cache.objectFor(ScannedToken("7").token()).object, Value(7));
    EXPECT_EQ(cache.usedCount(), 1u);
}

}  // namespace
