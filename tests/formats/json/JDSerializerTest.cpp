/*
 * Checks the text a serializer writes for plain and decoded containers, under each formatting
 * option and for input it must refuse. Nearly all cases go through one helper that turns a result
 * or an error into a string, so success and failure compare alike. Further tests cover the
 * callback that replaces unsupported values, values met more than once in a tree, and output that
 * outgrows its first buffer.
 */
#include "formats/json/JDSerializer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formats/json/JSONDecoder.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "support/json/DecodedJson.h"

using namespace velora::formats::json;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// A failure becomes "(failed: message)", so a case that fails unexpectedly prints its reason in
// the mismatch.
std::string jsonText(const Value& collection, unsigned options = JDSerializeOptionNone) {
    ErrorRef error;
    Value text = JDSerializer::JSONString(collection, options, nullptr, &error);
    return text.isString() ? text.string() : "(failed: " + (error ? error->localizedDescription() : "") + ")";
}

TEST(JDSerializerTest, WritesValuesCompactly) {
    struct Case {
        Value collection;
        const char* expected;
    };
    // 0.1 takes 17 significant digits, enough to read the same double back, while 1.0 loses its
    // fraction. Without options the pairs keep their insertion order, and slashes and non-ASCII
    // text pass through unescaped.
    const Case cases[] = {
        {Value(Array::make()), "[]"},
        {Value(Array::make({0.1, 1.0, -3, UINT64_MAX, true, false, Value::null()})),
         "[0.10000000000000001,1,-3,18446744073709551615,true,false,null]"},
        {Value(Dict::make({{"b", 1}, {"a", "x"}})), "{\"b\":1,\"a\":\"x\"}"},
        {Value(Array::make({"q\"b\\s/t\tn\n\x01", "\xC3\xA9"})), "[\"q\\\"b\\\\s/t\\tn\\n\\u0001\",\"\xC3\xA9\"]"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonText(c.collection), c.expected);
}

TEST(JDSerializerTest, OptionsEscapeAndPrettyPrint) {
    // U+1F600 lies beyond four hex digits, so it is written as a surrogate pair: less 0x10000 it
    // is 0xF600, whose upper and lower ten bits give D83D and DE00.
    EXPECT_EQ(jsonText(Value(Array::make({"/\xC3\xA9\xF0\x9F\x98\x80"})), JDSerializeEscapeUnicode | JDSerializeEscapeSlash),
              "[\"\\/\\u00e9\\ud83d\\ude00\"]");
    EXPECT_EQ(jsonText(Value(Array::make()), JDSerializePretty), "[\n  \n]");
    // Pretty printing also sorts the keys, so "a" comes first although "b" was inserted first.
    EXPECT_EQ(jsonText(Value(Dict::make({{"b", Array::make({1, 2})}, {"a", 1}})), JDSerializePretty),
              "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}");
}

TEST(JDSerializerTest, FailuresGiveNilAndTheFirstError) {
    // An array that contains itself has no natural end, so only the depth limit stops the walk.
    const Value selfHolding = [] {
        auto array = Array::make();
        array->push(Value(array));
        return Value(array);
    }();
    struct Case {
        Value collection;
        unsigned options;
        const char* message;
    };
    const Case cases[] = {
        {Value(Array::make({std::nan("")})), 0,
         "Floating point values must be finite.  JSON does not support NaN or Infinity."},
        {Value(Array::make({Value(Bytes{1})})), 0, "Unable to serialize object class Data."},
        {Value("text"), 0, "Unable to serialize object class String, expected a NSArray or NSDictionary."},
        {Value(Array::make({"\xFF"})), JDSerializeEscapeUnicode, "Error converting UTF8."},
        {selfHolding, 0, "Nesting deeper than 1024 levels."},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonText(c.collection, c.options), std::string("(failed: ") + c.message + ")");
    // The array holds a reference to itself, so its memory would not be released unless the cycle
    // is broken here.
    selfHolding.array()->clear();
}

TEST(JDSerializerTest, FormatterReplacesUnsupportedValuesOnce) {
    const Value dated(Array::make({Value(Date{86400})}));
    auto asSeconds = [](const Value& v) { return Value(v.date().secondsSince1970); };
    EXPECT_EQ(JDSerializer::JSONString(dated, 0, asSeconds).string(), "[86400]");

    ErrorRef error;
    // Returns another unsupported value. A replacement is not handed to the formatter again, which
    // could go on without end; the error names both the returned class and the original one.
    auto asData = [](const Value&) { return Value(Bytes{}); };
    EXPECT_TRUE(JDSerializer::JSONString(dated, 0, asData, &error).isNil());
    EXPECT_EQ(error->localizedDescription(),
              "Unable to serialize object class Data that was returned by the unsupported class formatter.  "
              "Original object class was Date.");
}

TEST(JDSerializerTest, StringEntryPointsWithAndWithoutQuotes) {
    // The last argument only decides on the outer quotes; the inner quote is escaped either way.
    EXPECT_EQ(JDSerializer::JSONStringWithOptions("a\"b", 0, true).string(), "\"a\\\"b\"");
    EXPECT_EQ(JDSerializer::JSONStringWithOptions("a\"b", 0, false).string(), "a\\\"b");
    EXPECT_EQ(JDSerializer::JSONDataWithOptions("x", 0, true).data(), (Bytes{'"', 'x', '"'}));
    EXPECT_EQ(JDSerializer::JSONData(Value(Array::make({1}))).data(), (Bytes{'[', '1', ']'}));
}

TEST(JDSerializerTest, DecodedTreesWriteBackTheSameDocument) {
    const std::string text = "{\"list\":[1,2.5,\"x\",null,{\"in\":true}]}";
    // Decoded containers and the plain ones of the static entry point must both be accepted and
    // give the same text.
    EXPECT_EQ(jsonText(DecodedJson::immutableObject(text)), text);
    EXPECT_EQ(jsonText(JSONDecoder::objectFromJSONString(text)), text);
}

TEST(JDSerializerTest, ValuesMetAgainAreWrittenAlike) {
    const std::string text = "s/\"\x01\xC3\xA9";
    const DictRef shared = Dict::make({{"k\"", text}, {"n", -7}, {"d", 0.5}, {"z", Value::null()}, {"t", true}});
    // The same dictionary object appears three times, once a level deeper, and the string both as
    // a value and on its own, so later meetings can be answered from remembered output.
    const Value tree(Array::make({shared, text, shared, Array::make({shared})}));
    const std::string one = "{\"k\\\"\":\"s/\\\"\\u0001\xC3\xA9\",\"n\":-7,\"d\":0.5,\"z\":null,\"t\":true}";
    EXPECT_EQ(jsonText(tree), "[" + one + ",\"s/\\\"\\u0001\xC3\xA9\"," + one + ",[" + one + "]]");
    // A deep copy shares nothing, so it is written without the cache.
    for (unsigned options : {0u, unsigned{JDSerializePretty | JDSerializeEscapeUnicode | JDSerializeEscapeSlash}}) {
        EXPECT_EQ(jsonText(tree, options), jsonText(tree.deepCopy(), options));
    }
}

TEST(JDSerializerTest, EachReplacementIsWrittenForItself) {
    // Every call of the formatter returns a new temporary, which may land at the address of the
    // one before. Output remembered by address would then repeat 1 for all three dates.
    const Value dates(Array::make({Value(Date{1}), Value(Date{2}), Value(Date{3})}));
    auto asSeconds = [](const Value& v) { return Value(static_cast<int>(v.date().secondsSince1970)); };
    EXPECT_EQ(JDSerializer::JSONString(dates, 0, asSeconds).string(), "[1,2,3]");
}

TEST(JDSerializerTest, LargeOutputGrowsBeyondItsFixedArea) {
    auto array = Array::make();
    std::string expected = "[";
    for (int i = 0; i < 20000; ++i) {
        const std::string text = "item\t" + std::to_string(i);
        array->push(Value(text));
        expected += (i > 0 ? ",\"item\\t" : "\"item\\t") + std::to_string(i) + "\"";
    }
    // Each of these bytes grows into a six-character escape, so one string of 5000 bytes needs
    // 30000 characters of output.
    const std::string control(5000, '\x02');
    array->push(Value(control));
    for (std::size_t i = 0; i < control.size(); ++i) expected += i == 0 ? ",\"\\u0002" : "\\u0002";
    expected += "\"]";
    EXPECT_EQ(jsonText(Value(array)), expected);
    EXPECT_EQ(JDSerializer::JSONData(Value(array)).data(), Bytes(expected.begin(), expected.end()));
}

TEST(JDSerializerTest, CallerErrorIsClearedOnSuccess) {
    ErrorRef error = Error::make("x", 1, "earlier");
    // On success the serializer resets the caller's error, unlike the decoder, which leaves an
    // earlier one in place.
    EXPECT_EQ(JDSerializer::JSONString(Value(Array::make()), 0, nullptr, &error).string(), "[]");
    EXPECT_FALSE(error);
}

}  // namespace
