/*
 * Checks Value together with the Array and Dict containers it can hold: sharing, key order, memory
 * ownership, conversions, descriptions and equality. Copying a Value that holds a dictionary
 * shares that dictionary, and deepCopy separates them. A Dict lists its keys in insertion order,
 * and its lookups must stay right while entries are added, replaced, removed and moved away.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory_resource>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"

using namespace velora::platform;

TEST(ValueTest, DictionaryIsSharedBetweenHolders) {
    auto dict = Dict::make({{"a", 1}});
    Value first(dict);
    Value second = first;
    second.dict()->set("b", "two");
    EXPECT_EQ(first["b"].string(), "two");

    Value copy = first.deepCopy();
    copy.dict()->set("c", 3);
    EXPECT_FALSE(first.dict()->contains("c"));
}

TEST(ValueTest, DictionaryKeepsInsertionOrderAndRemovesOnNil) {
    Dict d;
    d.set("z", 1);
    d.set("a", 2);
    d.set("m", 3);
    // Replacing a value keeps the key's place, so "a" stays second.
    d.set("a", 4);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "m"}));
    d.remove("z");
    // Setting a nil value removes the key, just as remove does.
    d.set("m", Value());
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(d.get("a").intValue(), 4);
    d.set("n", 5);
    EXPECT_EQ(d.get("n").intValue(), 5);
}

TEST(ValueTest, DictionaryFindsKeysWhileGrowingAndShrinking) {
    Dict d;
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) {
        keys.push_back(format("k%d", i));
        d.set(keys.back(), i);
    }
    // Leaves the 20 odd keys. Replacing k3 adds nothing and k0 comes back at the end, which makes
    // 21.
    for (int i = 0; i < 40; i += 2) d.remove(keys[static_cast<std::size_t>(i)]);
    for (int i = 1; i < 40; i += 2) EXPECT_EQ(d.get(keys[static_cast<std::size_t>(i)]).intValue(), i) << i;
    EXPECT_FALSE(d.contains("k0"));
    d.set("k3", 33);
    d.set("k0", 0);
    EXPECT_EQ(d.size(), 21u);
    EXPECT_EQ(d.keys()[1], "k3");
    EXPECT_EQ(d.keys().back(), "k0");
    // Takes out k1, k5 and so on up to k37. The remaining entries move up, so a lookup that relied
    // on old positions would now return a neighbour's value.
    for (int i = 1; i < 40; i += 4) d.remove(keys[static_cast<std::size_t>(i)]);
    EXPECT_EQ(d.get("k3").intValue(), 33);
    EXPECT_EQ(d.get("k39").intValue(), 39);
    EXPECT_EQ(d.get("k0").intValue(), 0);
    ASSERT_NE(d.find("k39"), nullptr);
    EXPECT_EQ(d.find("k39")->intValue(), 39);
    EXPECT_EQ(d.find("k1"), nullptr);
    EXPECT_EQ(*d.deepCopy(), d);
}

// Containers built in a storage that goes (an arena): what is copied or moved
// out of them keeps its own memory, and the index of a large dictionary too.
TEST(ValueTest, ContainersCopiedOrMovedOutOfTheirStorageOutliveIt) {
    // Declared outside the block, so they are still there when the storage is gone.
    Dict copied, moved, assigned;
    Array copiedArray, movedArray;
    {
        // Frees all its memory at once when the block ends. Anything still pointing into it would
        // then dangle.
        std::pmr::monotonic_buffer_resource storage;
        Dict inStorage(&storage);
        Array arrayInStorage(&storage);
        for (int i = 0; i < 20; ++i) {
            inStorage.set(format("key %d with a long name", i), format("value %d, long enough for the heap", i));
            arrayInStorage.push(format("item %d, long enough for the heap", i));
        }
        copied = inStorage;
        Dict another(&storage);
        another.set("k", 1);
        // The two sides use different memory, so the target cannot simply take over the source's
        // buffer: the entries have to be carried across.
        assigned = std::move(another);
        EXPECT_TRUE(another.empty());
        moved = Dict(std::move(inStorage));
        EXPECT_TRUE(inStorage.empty());
        // The index must be cleared along with the entries, or this lookup would follow a stale
        // position.
        EXPECT_EQ(inStorage.get("key 3 with a long name"), Value());
        copiedArray = arrayInStorage;
        movedArray = Array(std::move(arrayInStorage));
        EXPECT_TRUE(arrayInStorage.empty());
    }
    for (const Dict* dict : {&copied, &moved}) {
        ASSERT_EQ(dict->size(), 20u);
        EXPECT_EQ(dict->get("key 17 with a long name"), Value("value 17, long enough for the heap"));
        EXPECT_EQ(dict->keys().front(), "key 0 with a long name");
    }
    EXPECT_EQ(assigned.get("k"), Value(1));
    EXPECT_EQ(copiedArray, movedArray);
    EXPECT_EQ(movedArray.get(19), Value("item 19, long enough for the heap"));
}

TEST(ValueTest, DictionaryHandsDataOverWithoutACopy) {
    auto dict = Dict::make({{"name", "chunk"}, {"data", Bytes(1000, 7)}});
    // The address is noted first and compared at the end. Had take or takeData copied the 1000
    // bytes, they would lie elsewhere.
    const std::uint8_t* stored = dict->find("data")->data().data();
    Value taken = dict->take("data");
    EXPECT_FALSE(dict->contains("data"));
    EXPECT_EQ(dict->size(), 1u);
    Bytes bytes = taken.takeData();
    EXPECT_EQ(bytes.data(), stored);
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_TRUE(taken.data().empty());
    EXPECT_TRUE(dict->take("absent").isNil());
    // Asking text for data gives empty bytes and no error.
    EXPECT_TRUE(Value("text").takeData().empty());
}

TEST(ValueTest, NumberReadingsOfTextFollowTheCRules) {
    struct Case {
        const char* text;
        int intValue;
        long long longLong;
        double doubleValue;
        bool boolValue;
    };
    // Integer reading stops at the first character that does not fit, so "1e3" gives 1 while the
    // double reading gives 1000. Numbers out of range stop at the limit of the type: "99999999999"
    // becomes INT_MAX but still fits long long. The bool reading also accepts words, so "YES" is
    // true although its number is 0, and it skips leading zeros, so "0007" is true and "000" is
    // false.
    const Case cases[] = {
        {"42", 42, 42, 42, true},
        {"  -17abc", -17, -17, -17, true},
        {"+8", 8, 8, 8, true},
        {"abc", 0, 0, 0, false},
        {"", 0, 0, 0, false},
        {"3.75", 3, 3, 3.75, true},
        {"1e3", 1, 1, 1000, true},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999.0, true},
        {"-99999999999", INT_MIN, -99999999999LL, -99999999999.0, true},
        {"99999999999999999999", INT_MAX, LLONG_MAX, 1e20, true},
        {"YES", 0, 0, 0, true},
        {"true", 0, 0, 0, true},
        {"no", 0, 0, 0, false},
        {"000", 0, 0, 0, false},
        {"0007", 7, 7, 7, true},
    };
    for (const auto& c : cases) {
        Value v(c.text);
        EXPECT_EQ(v.intValue(), c.intValue) << c.text;
        EXPECT_EQ(v.longLongValue(), c.longLong) << c.text;
        EXPECT_DOUBLE_EQ(v.doubleValue(), c.doubleValue) << c.text;
        EXPECT_EQ(v.boolValue(), c.boolValue) << c.text;
    }
    // The fraction is cut off and not rounded.
    EXPECT_EQ(Value(3.9).intValue(), 3);
    EXPECT_FLOAT_EQ(Value(7).floatValue(), 7.0f);
    EXPECT_EQ(Value().intValue(), 0);
}

TEST(ValueTest, DescriptionsOfMissingAndNestedValues) {
    EXPECT_EQ(Value().description(), "(null)");
    EXPECT_EQ(Value::null().description(), "<null>");
    EXPECT_EQ(Value(true).description(), "1");
    EXPECT_EQ(Value(2.5).description(), "2.5");
    // The hex digits are grouped by four bytes, so the fifth byte stands alone.
    EXPECT_EQ(Value(Bytes{1, 2, 3, 4, 255}).description(), "<01020304 ff>");
    auto d = Dict::make({{"name", "a b"}, {"list", Array::make({1, "x"})}});
    // Text with a space is quoted and plain text is not. Each level indents by four more spaces,
    // and the keys keep their insertion order.
    EXPECT_EQ(Value(d).description(), "{\n    name = \"a b\";\n    list = (\n        1,\n        x\n    );\n}");
}

TEST(ValueTest, EqualityIsDeepAndNumeric) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(1u), Value(1));
    // The cast gives 18446744073709551615. A plain C++ comparison of the two would turn -1 into
    // that same number and call them equal.
    EXPECT_FALSE(Value(-1) == Value(static_cast<unsigned long long>(-1)));
    EXPECT_FALSE(Value("1") == Value(1));
    EXPECT_EQ(Value(Dict::make({{"a", Array::make({1})}})), Value(Dict::make({{"a", Array::make({1.0})}})));
    EXPECT_FALSE(Value() == Value::null());
}
