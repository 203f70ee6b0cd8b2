/*
 * Tests the decoded dictionary as a hash table: how its capacity follows its count, whether keys
 * stay findable after removals, who owns the key text, and whether the ways of walking it agree on
 * the order. Dictionaries start from decoded texts, often an empty mutable object that setObject
 * then fills, so decoded and later entries are both covered. Calls that break the rules raise and
 * leave the pair count as it was.
 */
#include "formats/json/JDDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/json/JDDictionaryEnumerator.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Exception.h"
#include "support/json/DecodedJson.h"
#include "support/foundation/ExpectRaise.h"

using namespace velora::formats::json;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

TEST(JDDictionaryTest, TableSizesFollowThePrimeList) {
    // An empty dictionary needs no table at all, and seven pairs get 13 slots, which leaves six of
    // them free.
    EXPECT_EQ(JDDictionary::capacityForCount(0), 0u);
    EXPECT_EQ(JDDictionary::capacityForCount(1), 3u);
    EXPECT_EQ(JDDictionary::capacityForCount(7), 13u);
    auto empty = DecodedJson::mutableObject("{}").objectAs<JDDictionary>();
    EXPECT_EQ(empty->capacity(), 0u);
    // The first insertion has to create the table, since the capacity was still 0.
    empty->setObject(Value(1), Value("a"));
    EXPECT_EQ(empty->capacity(), 3u);
    EXPECT_EQ(empty->objectForKey(Value("a")), Value(1));
}

TEST(JDDictionaryTest, RemovalKeepsEveryLaterKeyOfTheChainFindable) {
    auto dict = DecodedJson::mutableObject("{}").objectAs<JDDictionary>();
    std::vector<std::string> keys;
    // Sixty keys make collisions likely. Emptying a slot in the middle of a chain without mending
    // it would hide the keys placed behind it, which the lookups below would show as nil.
    for (int i = 0; i < 60; ++i) keys.push_back("key" + std::to_string(i));
    for (const auto& key : keys) dict->setObject(Value(key + "!"), Value(key));
    // Takes out indexes 0, 3, up to 57, twenty keys in all, which leaves the 40 counted at the
    // end.
    for (std::size_t i = 0; i < keys.size(); i += 3) dict->removeObjectForKey(Value(keys[i]));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Value found = dict->objectForKey(Value(keys[i]));
        if (i % 3 == 0) {
            EXPECT_TRUE(found.isNil()) << keys[i];
        } else {
            EXPECT_EQ(found, Value(keys[i] + "!")) << keys[i];
        }
    }
    EXPECT_EQ(dict->count(), 40u);
}

TEST(JDDictionaryTest, EnumerationOrdersAgree) {
    auto dict = DecodedJson::immutableObject("{\"a\":1,\"b\":2,\"c\":3,\"d\":4}").objectAs<JDDictionary>();
    std::vector<std::string> keys;
    // A null first argument leaves the values out and collects the keys only.
    dict->getObjects(nullptr, &keys);
    ASSERT_EQ(keys.size(), 4u);

    JDFastEnumerationState state;
    Value buffer[8];
    const std::size_t handed = dict->countByEnumerating(state, buffer, 8);
    ASSERT_EQ(handed, 4u);
    auto enumerator = JDDictionary::keyEnumerator(dict);
    EXPECT_EQ(enumerator->nextObject(), Value(keys[0]));
    // Hands over what nextObject has not yet given and uses the enumerator up. One key is already
    // taken, so entry i - 1 of the rest matches key i of the full list.
    ArrayRef rest = enumerator->allObjects();
    ASSERT_EQ(rest->size(), 3u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer[i], Value(keys[i]));
        if (i > 0) {
            EXPECT_EQ(rest->at(i - 1), Value(keys[i]));
        }
    }
    EXPECT_TRUE(enumerator->nextObject().isNil());
}

TEST(JDDictionaryTest, MisuseRaises) {
    auto immutable = DecodedJson::immutableObject("{\"a\":1}").objectAs<JDDictionary>();
    expectRaise([&] { immutable->removeObjectForKey(Value("a")); }, NSInternalInconsistencyException,
                "*** -[JDDictionary removeObjectForKey]: mutating method sent to immutable object");
    auto dict = DecodedJson::mutableObject("{\"a\":1}").objectAs<JDDictionary>();
    expectRaise([&] { dict->setObject(Value(1), Value()); }, NSInvalidArgumentException,
                "*** -[JDDictionary setObject]: attempt to insert nil key");
    expectRaise([&] { dict->setObject(Value(), Value("k")); }, NSInvalidArgumentException,
                "*** -[JDDictionary setObject]: attempt to insert nil value (key: k)");
    expectRaise([&] { dict->removeObjectForKey(Value()); }, NSInvalidArgumentException,
                "*** -[JDDictionary removeObjectForKey]: attempt to remove nil key");
    EXPECT_EQ(dict->count(), 1u);
}

// Keys point into memory the dictionary keeps: decoded keys into the tree's,
// keys set later into its own, whatever becomes of the caller's text.
TEST(JDDictionaryTest, KeysOutliveTheTextsTheyCameFrom) {
    auto dict = DecodedJson::mutableObject("{\"a long decoded key\":1,\"b\":2}").objectAs<JDDictionary>();
    // Each round sets the same twenty keys and then removes number 0, so later rounds overwrite
    // nineteen and add one back. In the end 2 decoded + 20 - 1 = 21 pairs remain, and number 19
    // holds 2 * 100 + 19 = 219.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            std::string key = "a key set later, number " + std::to_string(i);
            dict->setObject(Value(round * 100 + i), Value(key));
            // Overwrites the caller's characters in place; a dictionary that merely pointed at
            // them would now hold a key of x's.
            key.assign(key.size(), 'x');
        }
        dict->removeObjectForKey(Value("a key set later, number 0"));
    }
    EXPECT_EQ(dict->count(), 21u);
    EXPECT_EQ(dict->objectForKey(Value("a long decoded key")), Value(1));
    EXPECT_EQ(dict->objectForKey(Value("a key set later, number 19")), Value(219));
    EXPECT_TRUE(dict->objectForKey(Value("a key set later, number 0")).isNil());
    std::vector<std::string> keys;
    dict->getObjects(nullptr, &keys);
    // A rebuilt table must carry the decoded key over once, neither losing nor doubling it.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "a long decoded key"), 1);
}

TEST(JDDictionaryTest, CopiesFollowMutability) {
    auto immutable = DecodedJson::immutableObject("{\"a\":1}").objectAs<JDDictionary>();
    // An immutable dictionary is its own copy, whereas the mutable one below gives a detached copy
    // that misses the later "b".
    EXPECT_EQ(JDDictionary::copy(immutable).objectAs<JDDictionary>(), immutable);
    auto dict = DecodedJson::mutableObject("{\"a\":1}").objectAs<JDDictionary>();
    Value copy = JDDictionary::copy(dict);
    dict->setObject(Value(2), Value("b"));
    EXPECT_EQ(copy, Value(Dict::make({{"a", 1}})));
    EXPECT_EQ(dict->mutableCopy(), Value(Dict::make({{"a", 1}, {"b", 2}})));
}

}  // namespace
