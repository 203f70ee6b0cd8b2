/*
 * Tests the decoder from its grammar up to the lifetime of the trees it builds. Tables of bad
 * input pin the message of the first fault, and others cover numbers, strings and options. The
 * instance methods return JDArray and JDDictionary containers, immutable or mutable, while the
 * static entry points return plain arrays and dictionaries. Later tests reuse one decoder over
 * several rounds, because its cache must not change results, and let containers outlive the
 * decoder, their root and each other, because they share memory.
 */
#include "formats/json/JSONDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "formats/json/JDArray.h"
#include "formats/json/JDBlockPool.h"
#include "formats/json/JDDictionary.h"
#include "formats/json/JDSerializer.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"

using namespace velora::formats::json;
using namespace velora::platform;

namespace {

// Uses a new decoder for each text, so no cached value from an earlier case can affect the result.
Value decode(const std::string& text, unsigned options = JDParseStrict, ErrorRef* error = nullptr) {
    return JSONDecoder(options).objectWithUTF8String(text.data(), text.size(), error);
}

// Returns "(decoded)" when the text is accepted, so the failure tables can also hold a row that
// must succeed.
std::string failureMessage(const std::string& text, unsigned options = JDParseStrict) {
    ErrorRef error;
    if (!decode(text, options, &error).isNil()) return "(decoded)";
    return error ? error->localizedDescription() : "(no error)";
}

// One row of the failure tables: the text, the parse options and the exact message expected.
struct Failure {
    std::string input;
    unsigned options;
    std::string message;
};

class JSONDecoderFailureTest : public testing::TestWithParam<Failure> {};

TEST_P(JSONDecoderFailureTest, ReportsTheFirstFault) {
    EXPECT_EQ(failureMessage(GetParam().input, GetParam().options), GetParam().message) << GetParam().input;
}

const std::string kUnexpectedToken =
    "Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', 'NUMBER'.";

// In "[01]" the number ends after the 0, because JSON allows no leading zeros, and the 1 stands
// where a comma should. Single values carry a trailing blank so that their token ends before the
// buffer does. An unclosed comment is accepted after a complete array but is a fault inside one.
INSTANTIATE_TEST_SUITE_P(
    Grammar, JSONDecoderFailureTest,
    testing::Values(
        Failure{"", 0, "Reached the end of the buffer."}, Failure{"1 ", 0, "Expected either '[' or '{'."},
        Failure{"\"s\" ", 0, "Expected either '[' or '{'."}, Failure{"true ", 0, "Expected either '[' or '{'."},
        Failure{"[1] x", 0, "A valid JSON object was parsed but there were additional non-white-space characters "
                            "remaining."},
        Failure{"[01]", 0, "Expected a comma or a ']', not '1'"}, Failure{"[1,]", 0, "Expected a value, not ']'"},
        Failure{"[1 2]", 0, "Expected a comma or a ']', not '2'"},
        Failure{"[:", 0, "Expected a value or a ']', not ':'"},
        Failure{"{\"a\" 1}", 0, "Expected ':'."}, Failure{"{1:1}", 0, "Expected a \"STRING\" or a '}', not '1'"},
        Failure{"{\"a\":1 \"b\":2}", 0, "Expected a comma or a '}', not '\"b\"'"},
        Failure{"{\"a\":}", 0, "Expected a value or a '}', not '}'"}, Failure{"[", 0, "Reached the end of the buffer."},
        Failure{"[true", 0, kUnexpectedToken}, Failure{"[x]", 0, kUnexpectedToken},
        Failure{"[/**/1]", 0, kUnexpectedToken}, Failure{"[1] /* open", 1, "(decoded)"},
        Failure{"[1 /* open", 1, kUnexpectedToken}));

// The integer limits are 2^64 - 1 and -2^63, and the rows go one past each. Such integers are
// refused, not rounded to a double. "[1" fails because a number must be followed by some character
// that ends it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JSONDecoderFailureTest,
    testing::Values(Failure{"[1", 0, "Invalid number."}, Failure{"[-]", 0, "Invalid number."},
                    Failure{"[1.]", 0, "Invalid number."}, Failure{"[1e+]", 0, "Invalid number."},
                    Failure{"[18446744073709551616]", 0,
                            "The value '18446744073709551616' exceeded the maximum value that could be represented: "
                            "18446744073709551615."},
                    Failure{"[-9223372036854775809]", 0,
                            "The value '-9223372036854775809' exceeded the minimum value that could be represented: "
                            "-9223372036854775808."},
                    Failure{"[1e999]", 0, "The value '1e999' could not be represented as a 'double' due to overflow."},
                    Failure{"[1e-999]", 0,
                            "The value '1e-999' could not be represented as a 'double' due to underflow."}));

// The refused escapes are a zero character, a low surrogate without its high one, a high one
// without its partner, and a noncharacter. ED A0 80 is a surrogate written as UTF-8, which is not
// allowed. E2 82 begins a three-byte character that the buffer cuts off.
INSTANTIATE_TEST_SUITE_P(
    Strings, JSONDecoderFailureTest,
    testing::Values(Failure{"[\"\\u0000\"]", 0, "Illegal \\u Unicode escape sequence."},
                    Failure{"[\"\\uDE00\"]", 0, "Illegal \\u Unicode escape sequence."},
                    Failure{"[\"\\uD83Dx\"]", 0,
                            "Required a second \\u Unicode escape sequence following a surrogate \\u Unicode escape "
                            "sequence."},
                    Failure{"[\"\\uFFFE\"]", 0, "Illegal \\u Unicode escape sequence."},
                    Failure{"[\"\\u12x4\"]", 0,
                            "Unexpected character found in \\u Unicode escape sequence.  Found 'x', expected "
                            "[0-9a-fA-F]."},
                    Failure{"[\"\\q\"]", 0, "Invalid escape sequence found in \"\" string."},
                    Failure{"[\"a\tb\"]", 0, "Invalid character < 0x20 found in string: 0x09."},
                    Failure{"[\"\xFF\"]", 0, "Illegal UTF8 sequence found in \"\" string."},
                    Failure{"[\"\xED\xA0\x80\"]", 0, "Illegal UTF8 sequence found in \"\" string."},
                    Failure{"[\"\xE2\x82", 0, "End of buffer reached while parsing UTF8 in \"\" string."},
                    Failure{"[\"\xE2\x82", 4, "End of buffer reached while parsing UTF8 in \"\" string."},
                    Failure{"[\"abc", 0, "Invalid string."}));

TEST(JSONDecoderTest, ErrorCarriesDomainPositionAndLine) {
    ErrorRef error;
    EXPECT_TRUE(decode("[1,\r\n2,\r\n x]", JDParseStrict, &error).isNil());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "JDErrorDomain");
    EXPECT_EQ(error->code(), -1);
    EXPECT_EQ(error->userInfo()->get("JDLineNumberKey").unsignedLongLongValue(), 3u);
    EXPECT_EQ(error->userInfo()->get("JDAtIndexKey").unsignedLongLongValue(), 10u);
}

TEST(JSONDecoderTest, SuccessLeavesTheCallersErrorAlone) {
    ErrorRef earlier = Error::make("x", 1, "earlier");
    // Holds the same error object before the call, so the comparison afterwards shows that it was
    // not touched.
    ErrorRef error = earlier;
    EXPECT_FALSE(decode("[]", JDParseStrict, &error).isNil());
    EXPECT_EQ(error, earlier);
}

TEST(JSONDecoderTest, DecodesIntoImmutableContainers) {
    // Blanks before the root and a newline after it are allowed even in strict mode.
    Value value = decode(" {\"a\": [1, -2, 1.0, true, false, null, \"x\\ty\"], \"e\": {}, \"a2\": []}\n");
    auto object = value.objectAs<JDDictionary>();
    ASSERT_TRUE(object);
    // A count of 0 marks an immutable container; mutable ones start from another value.
    EXPECT_EQ(object->mutations(), 0u);
    EXPECT_EQ(object->count(), 3u);
    auto array = object->objectForKey("a").objectAs<JDArray>();
    ASSERT_TRUE(array);
    EXPECT_EQ(array->mutableCopy(), Value(Array::make({1, -2, 1.0, true, false, Value::null(), "x\ty"})));
    // The comparison above could hold for an integer 1 as well, so the kind is checked on its own.
    EXPECT_EQ(array->objectAtIndex(2).type(), Value::Type::Double);
    EXPECT_EQ(object->objectForKey("e").objectAs<JDDictionary>()->capacity(), 0u);
    EXPECT_EQ(object->objectForKey("a2").objectAs<JDArray>()->count(), 0u);
}

TEST(JSONDecoderTest, NumberKindsFollowTheirRange) {
    // Whole numbers up to 2^63 - 1 become Int and larger ones UInt, so the second and third
    // elements sit on either side of that border.
    Value value = decode("[18446744073709551615, 9223372036854775807, 9223372036854775808, -0, -5]");
    auto numbers = value.objectAs<JDArray>();
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->objectAtIndex(0).type(), Value::Type::UInt);
    EXPECT_EQ(numbers->objectAtIndex(0).unsignedLongLongValue(), UINT64_MAX);
    EXPECT_EQ(numbers->objectAtIndex(1).type(), Value::Type::Int);
    EXPECT_EQ(numbers->objectAtIndex(2).type(), Value::Type::UInt);
    EXPECT_EQ(numbers->objectAtIndex(3).type(), Value::Type::Double);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(numbers->objectAtIndex(3).doubleValue()));
    EXPECT_EQ(numbers->objectAtIndex(4), Value(-5));
}

// Each number as its kind and value, and the same again after the
// serializer wrote it and the decoder read it back.
TEST(JSONDecoderTest, NumbersSurviveARoundTripThroughTheSerializer) {
    struct Case {
        const char* text;
        Value::Type type;
        double value;
    };
    // Rows include values below the smallest normal double, one that lies right at that border,
    // and the largest finite double. The two long integers are rounded when read as a double, so
    // their kind is checked too.
    const Case cases[] = {
        {"0.30000000000000004", Value::Type::Double, 0.30000000000000004},
        {"1e-310", Value::Type::Double, 1e-310},
        {"-4.9e-324", Value::Type::Double, -4.9e-324},
        {"2.2250738585072011e-308", Value::Type::Double, 2.2250738585072011e-308},
        {"1.7976931348623157e308", Value::Type::Double, 1.7976931348623157e308},
        {"-0", Value::Type::Double, -0.0},
        {"-9223372036854775808", Value::Type::Int, -9223372036854775808.0},
        {"18446744073709551615", Value::Type::UInt, 18446744073709551615.0},
    };
    for (const auto& [text, type, number] : cases) {
        const Value decoded = decode("[" + std::string(text) + "]");
        ASSERT_FALSE(decoded.isNil()) << text;
        const Value element = decoded.objectAs<JDArray>()->objectAtIndex(0);
        EXPECT_EQ(element.type(), type) << text;
        EXPECT_EQ(element.doubleValue(), number) << text;
        // The serializer must write enough digits for each double to be read back as the very same
        // one.
        const Value written = JDSerializer::JSONString(decoded);
        const Value again = decode(written.string());
        ASSERT_FALSE(again.isNil()) << written.string();
        EXPECT_EQ(again.objectAs<JDArray>()->objectAtIndex(0), element) << written.string();
    }
}

// The containers of a tree share the memory of their decode: any one of them
// may outlive the decoder, the root and its siblings, and grow.
TEST(JSONDecoderTest, ContainersOutliveTheirDecoderAndTheirParents) {
    Value inner;
    Value object;
    {
        JSONDecoder decoder;
        const std::string text = "{\"a\":[1,\"two\",{\"k\":\"v\"}],\"b\":{\"x\":1}}";
        const Value root = decoder.mutableObjectWithUTF8String(text.data(), text.size());
        ASSERT_FALSE(root.isNil());
        // Taken out into variables of the outer scope; the root, the decoder and the source text
        // are gone when the block ends.
        inner = root.objectAs<JDDictionary>()->objectForKey(Value("a"));
        object = root.objectAs<JDDictionary>()->objectForKey(Value("b"));
    }
    auto array = inner.objectAs<JDArray>();
    ASSERT_TRUE(array);
    // Growing by forty elements needs new storage after the decoder is gone, while the three
    // decoded elements must survive the move.
    for (int i = 0; i < 40; ++i) array->insertObject(Value(i), array->count());
    EXPECT_EQ(array->count(), 43u);
    EXPECT_EQ(array->objectAtIndex(1), Value("two"));
    EXPECT_EQ(array->objectAtIndex(2).objectAs<JDDictionary>()->objectForKey(Value("k")), Value("v"));
    auto dictionary = object.objectAs<JDDictionary>();
    for (int i = 0; i < 40; ++i) dictionary->setObject(Value(i), Value("key" + std::to_string(i)));
    EXPECT_EQ(dictionary->count(), 41u);
    EXPECT_EQ(dictionary->objectForKey(Value("x")), Value(1));
}

// Small objects are kept as lists, larger ones as tables: every key is found
// either way, and a repeated key counts once.
TEST(JSONDecoderTest, ObjectsOfEverySizeFindEveryKey) {
    for (int size : {1, 2, 9, 10, 11, 12, 40}) {
        std::string text = "{";
        // The loop runs one step past the size, so the last pair repeats "k0": size 2 gives k0:0,
        // k1:1, k0:2. The comma left at the end is then turned into the closing brace.
        for (int i = 0; i <= size; ++i) text += "\"k" + std::to_string(i % size) + "\":" + std::to_string(i) + ",";
        text.back() = '}';
        auto object = decode(text).objectAs<JDDictionary>();
        ASSERT_TRUE(object) << text;
        EXPECT_EQ(object->count(), static_cast<std::size_t>(size)) << text;
        EXPECT_EQ(object->objectForKey(Value("k0")), Value(size)) << "the repeated key keeps the later value";
        for (int i = 1; i < size; ++i) EXPECT_EQ(object->objectForKey(Value("k" + std::to_string(i))), Value(i));
        // "k" is the start of every key in the object, so a lookup that compared only a prefix
        // would find something here.
        EXPECT_TRUE(object->objectForKey(Value("k")).isNil());
    }
}

TEST(JSONDecoderTest, RepeatedKeyKeepsTheLaterValueAsOnePair) {
    auto object = decode("{\"k\":1,\"k\":2}").objectAs<JDDictionary>();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->count(), 1u);
    EXPECT_EQ(object->objectForKey("k"), Value(2));
    // A repeat amid other keys moves the pair to the end, in a small object and in a large one.
    for (const std::string extra : {"", ",\"d\":0,\"e\":0,\"f\":0,\"g\":0,\"h\":0,\"i\":0,\"j\":0,\"l\":0,\"m\":0,\"n\":0"}) {
        auto repeated = decode("{\"a\":1,\"b\":2,\"a\":3,\"c\":4" + extra + "}").objectAs<JDDictionary>();
        ASSERT_TRUE(repeated);
        // The small object has the keys a, b and c; the long tail adds ten more.
        EXPECT_EQ(repeated->count(), extra.empty() ? 3u : 13u);
        EXPECT_EQ(repeated->objectForKey("a"), Value(3));
        EXPECT_EQ(repeated->objectForKey("c"), Value(4));
        // The order of the keys is checked for the small object only.
        if (!extra.empty()) continue;
        std::vector<std::string> keys;
        repeated->getObjects(nullptr, &keys);
        // The second "a" drops the first pair and joins behind "b"; "c" is read after that and so
        // comes last.
        EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
    }
}

TEST(JSONDecoderTest, StringsDecodeEscapesSurrogatesAndLooseReplacements) {
    struct Case {
        std::string input;
        unsigned options;
        std::string expected;
    };
    // In strict mode the two surrogates join into U+1F600, four bytes of UTF-8. In loose mode each
    // faulty sequence gives one U+FFFD (EF BF BD) and the character after it is kept, as the "A"
    // shows. Literals are split where the next letter would otherwise be read as part of the hex
    // escape.
    const Case cases[] = {
        {"[\"\\uD83D\\uDE00\"]", 0, "\xF0\x9F\x98\x80"},
        {"[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", 0, "\"\\/\b\f\n\r\t"},
        {"[\"caf\xC3\xA9 \\u00e9\"]", 0, "caf\xC3\xA9 \xC3\xA9"},
        {"[\"\\u0000\"]", JDParseLooseUnicode, "\xEF\xBF\xBD"},
        {"[\"a\xFF" "b\"]", JDParseLooseUnicode, "a\xEF\xBF\xBD" "b"},
        {"[\"\xE2\x82x\"]", JDParseLooseUnicode, "\xEF\xBF\xBDx"},
        {"[\"\\uD83Dx\"]", JDParseLooseUnicode, "\xEF\xBF\xBDx"},
        {"[\"\\uD83D\\u0041\"]", JDParseLooseUnicode, "\xEF\xBF\xBD" "A"},
        {"[\"\\uDE00\"]", JDParseLooseUnicode, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        auto array = decode(c.input, c.options).objectAs<JDArray>();
        ASSERT_TRUE(array) << c.input;
        EXPECT_EQ(array->objectAtIndex(0).string(), c.expected) << c.input;
    }
}

// Plain text is passed over in blocks: a byte that needs attention must be
// found at every offset, in a string read in place and in one being decoded.
TEST(JSONDecoderTest, StringsStopAtEveryByteThatNeedsAttentionWhereverItFalls) {
    struct Insert {
        std::string raw;
        std::string decoded;
    };
    // An escape, a two-byte character, the highest ASCII byte and a raw tab. An empty decoded text
    // marks the tab, which must be refused.
    const Insert inserts[] = {{"\\n", "\n"}, {"\xC3\xA9", "\xC3\xA9"}, {"\x7F", "\x7F"}, {"\t", ""}};
    // A leading escaped backslash forces the string to be copied and decoded from its first
    // character; without it, reading starts in place.
    for (const std::string& escaped : {std::string(), std::string("\\\\")}) {
        const std::string unescaped = escaped.empty() ? "" : "\\";
        for (std::size_t offset = 0; offset <= 20; ++offset) {
            for (const Insert& insert : inserts) {
                // The plain letters add up to twenty at every offset, so the insert moves through
                // the text while the length around it stays the same.
                const std::string text = escaped + std::string(offset, 'a') + insert.raw + std::string(20 - offset, 'b');
                ErrorRef error;
                auto array = decode("[\"" + text + "\"]", JDParseStrict, &error).objectAs<JDArray>();
                if (insert.decoded.empty()) {
                    EXPECT_FALSE(array) << text;
                    ASSERT_TRUE(error) << text;
                    EXPECT_EQ(error->localizedDescription(), "Invalid character < 0x20 found in string: 0x09.");
                    continue;
                }
                ASSERT_TRUE(array) << text;
                EXPECT_EQ(array->objectAtIndex(0).string(),
                          unescaped + std::string(offset, 'a') + insert.decoded + std::string(20 - offset, 'b'));
            }
        }
    }
}

TEST(JSONDecoderTest, OptionsWidenTheGrammar) {
    EXPECT_TRUE(decode("[1] x", JDParseAllowTrailingText).objectAs<JDArray>());
    // A line comment ends at its newline and a block comment may span lines; neither disturbs the
    // comma between the elements.
    EXPECT_TRUE(decode("[1 // one\n, 2 /* two\n */]", JDParseAllowComments).objectAs<JDArray>());

    ErrorRef error;
    EXPECT_TRUE(decode("[1 // one\n x]", JDParseAllowComments, &error).isNil());
    EXPECT_EQ(error->userInfo()->get("JDLineNumberKey").intValue(), 2);
    // E2 80 A8 is U+2028, the line separator. With this option it counts as blank space and as a
    // line break, while strict parsing refuses it outright.
    EXPECT_TRUE(decode("[\xE2\x80\xA8 x]", JDParseUnicodeNewlines, &error).isNil());
    EXPECT_EQ(error->userInfo()->get("JDLineNumberKey").intValue(), 2);
    EXPECT_TRUE(decode("[\xE2\x80\xA8 1]", JDParseStrict).isNil());
}

// Sorted keys make texts of equal trees equal.
std::string canonicalText(const Value& decoded) {
    const Value text = JDSerializer::JSONString(decoded, JDSerializePretty);
    return text.isString() ? text.string() : "(not serializable)";
}

TEST(JSONDecoderTest, OneDecoderGivesEqualResultsAcrossParsesAndCacheClears) {
    // Packs in what could confuse a cache: an é written as an escape and raw, an empty key and
    // value, two texts whose hashes collide, and 1, 1.0 and "1" side by side.
    const std::string text =
        "{\"list\": [{\"id\": 1, \"name\": \"a\\u00e9\", \"size\": 2.5, \"big\": 18446744073709551615},"
        " {\"id\": 1, \"name\": \"a\u00e9\", \"size\": 2.5, \"big\": -9, \"\": \"\"}],"
        " \"aaabA\": \"aaacb\", \"aaacb\": \"aaabA\", \"n\": [\"name\", \"id\", 1, 1.0, \"1\"]}";
    // The reference comes from a decoder of its own that has seen nothing else.
    const std::string expected = canonicalText(decode(text));
    ASSERT_NE(expected, "(not serializable)");
    JSONDecoder decoder;
    // The first round fills the cache, the second works from it and clears it at the end, and the
    // third has to fill it again.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(canonicalText(decoder.objectWithUTF8String(text.data(), text.size())), expected);
        EXPECT_EQ(canonicalText(decoder.mutableObjectWithUTF8String(text.data(), text.size())), expected);
        if (round == 1) decoder.clearCache();
    }
}

TEST(JSONDecoderTest, CollidingKeysKeepTheirOwnValues) {
    JSONDecoder decoder;
    // These two names have equal token hashes. They appear as keys and as values, so both uses
    // must compare the text itself.
    const std::string text = "{\"aaabA\": 1, \"aaacb\": 2, \"list\": [\"aaacb\", \"aaabA\"]}";
    // In the second round the cache already holds what the first one left there.
    for (int round = 0; round < 2; ++round) {
        auto object = decoder.objectWithUTF8String(text.data(), text.size()).objectAs<JDDictionary>();
        ASSERT_TRUE(object);
        EXPECT_EQ(object->objectForKey("aaabA"), Value(1));
        EXPECT_EQ(object->objectForKey("aaacb"), Value(2));
        EXPECT_EQ(object->objectForKey("list").objectAs<JDArray>()->mutableCopy(),
                  Value(Array::make({"aaacb", "aaabA"})));
    }
}

TEST(JSONDecoderTest, DocumentsBeyondTheCacheAndTheTokenBufferDecodeRight) {
    std::string text = "[";
    Array expected;
    // Adds 6000 different short values, strings and numbers in turn, so that the second round
    // meets a well-worn cache.
    for (int i = 0; i < 3000; ++i) {
        text += "\"s" + std::to_string(i) + "\", " + std::to_string(i) + ", ";
        expected.push(Value("s" + std::to_string(i)));
        expected.push(Value(i));
    }
    // Two strings of 3000 characters follow: a plain one, and one made wholly of escapes, which
    // halves in length when decoded and cannot be used as it stands in the input.
    const std::string escaped(3000, '\n');
    text += "\"" + std::string(3000, 'x') + "\", \"";
    for (std::size_t i = 0; i < escaped.size(); ++i) text += "\\n";
    text += "\"]";
    expected.push(Value(std::string(3000, 'x')));
    expected.push(Value(escaped));
    JSONDecoder decoder;
    for (int round = 0; round < 2; ++round) {
        auto array = decoder.objectWithUTF8String(text.data(), text.size()).objectAs<JDArray>();
        ASSERT_TRUE(array);
        EXPECT_EQ(array->mutableCopy(), Value(std::make_shared<Array>(expected)));
    }
}

TEST(JSONDecoderTest, MisuseRaises) {
    // An option value of 16 is refused, while 15, used further down, is accepted.
    EXPECT_THROW(JSONDecoder(16), Exception);
    JSONDecoder decoder;
    try {
        // A null text raises instead of setting an error: this is misuse by the caller, not a
        // fault in a document.
        decoder.objectWithUTF8String(nullptr, 3);
        FAIL() << "expected an exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
        EXPECT_EQ(e.reason(), "The string argument is NULL.");
    }
}

TEST(JSONDecoderTest, MutableFormsGiveMutableContainersThroughout) {
    JSONDecoder decoder;
    const std::string text = "{\"list\": [1, {\"in\": 2}]}";
    auto object = decoder.mutableObjectWithUTF8String(text.data(), text.size()).objectAs<JDDictionary>();
    ASSERT_TRUE(object);
    auto list = object->objectForKey("list").objectAs<JDArray>();
    // A nonzero count marks a mutable container, and the nested ones must be mutable as well as
    // the root.
    EXPECT_NE(list->mutations(), 0u);
    EXPECT_NE(list->objectAtIndex(1).objectAs<JDDictionary>()->mutations(), 0u);
    // The same decoder must go back to immutable containers; the mutable form applies to a single
    // call.
    auto immutable = decoder.objectWithData(Bytes(text.begin(), text.end())).objectAs<JDDictionary>();
    EXPECT_EQ(immutable->objectForKey("list").objectAs<JDArray>()->mutations(), 0u);
}

TEST(JSONDecoderTest, EntryPointsHandOutPlainContainers) {
    ErrorRef error;
    Value value = JSONDecoder::objectFromJSONString("{\"results\": [{\"version\": \"2.1\"}]}", JDParseStrict, &error);
    // Indexing by key and by position works on plain containers, so this would not hold for a
    // JDDictionary root.
    EXPECT_EQ(value["results"][0]["version"], Value("2.1"));
    const std::string text = "[1, {\"a\": null}]";
    EXPECT_EQ(JSONDecoder::objectFromJSONData(Bytes(text.begin(), text.end())),
              Value(Array::make({1, Dict::make({{"a", Value::null()}})})));
    EXPECT_TRUE(JSONDecoder::objectFromJSONString("[", JDParseStrict, &error).isNil());
    EXPECT_EQ(error->localizedDescription(), "Reached the end of the buffer.");
}

TEST(JSONDecoderTest, MutableEntryPointsHandOutContainersThatChange) {
    Value value = JSONDecoder::mutableObjectFromJSONString("{\"list\": [1]}");
    ASSERT_TRUE(value.isDict());
    // array() gives access to the array inside the tree, not to a copy, so the push shows in the
    // comparison below.
    value["list"].array()->push(Value(2));
    value.dict()->set("added", Value(true));
    EXPECT_EQ(value, Value(Dict::make({{"list", Array::make({1, 2})}, {"added", true}})));

    const std::string text = "[{}]";
    Value fromData = JSONDecoder::mutableObjectFromJSONData(Bytes(text.begin(), text.end()));
    ASSERT_TRUE(fromData.isArray());
    fromData[0].dict()->set("k", Value(1));
    EXPECT_EQ(fromData, Value(Array::make({Dict::make({{"k", 1}})})));

    ErrorRef error;
    // Text after the root is a fault here too, and the option that allows it works in the same
    // way.
    EXPECT_TRUE(JSONDecoder::mutableObjectFromJSONString("[1] x", JDParseStrict, &error).isNil());
    ASSERT_TRUE(error);
    EXPECT_TRUE(JSONDecoder::mutableObjectFromJSONString("[1] x", JDParseAllowTrailingText).isArray());
}

// The containers of the entry points live in their tree's arena; sealed, it
// lets containers of one tree grow on several threads at once.
TEST(JSONDecoderTest, PlainContainersOfOneTreeGrowOnSeveralThreads) {
    Value tree = JSONDecoder::mutableObjectFromJSONString("[{\"a\": 1}, [2], {\"b\": 3}, [4]]");
    ASSERT_TRUE(tree.isArray());
    std::vector<std::thread> growers;
    for (std::size_t i = 0; i < 4; ++i) {
        // The value is captured before the thread starts, and each thread changes one container
        // that no other thread uses. What they have in common is the memory of the tree.
        growers.emplace_back([container = tree[i]] {
            for (int n = 0; n < 2000; ++n) {
                if (container.isDict()) {
                    container.dict()->set(format("key %d", n), n);
                } else {
                    container.array()->push(n);
                }
            }
        });
    }
    for (std::thread& grower : growers) grower.join();
    // The decoded pair plus 2000 new keys.
    EXPECT_EQ(tree[0].dict()->size(), 2001u);
    EXPECT_EQ(tree[2].dict()->get("key 1999"), Value(1999));
    EXPECT_EQ(tree[3].array()->size(), 2001u);
    // Index 0 holds the decoded 2, so the pushed number n sits at index n + 1.
    EXPECT_EQ(tree[1].array()->get(2000), Value(1999));
}

// A large tree's blocks serve the next large decode; a small decode lets them go.
TEST(JSONDecoderTest, BlocksOfALargeTreeAreKeptOnlyForTheNextLargeDecode) {
    std::string large = "[";
    // Each entry brings an object and an array, so the tree has 40000 containers besides its root.
    // The last comma is then replaced by the closing bracket.
    for (int i = 0; i < 20000; ++i) large += "{\"name\":\"entry " + std::to_string(i) + "\",\"size\":[1,2]},";
    large.back() = ']';
    JDBlockPool& pool = JDBlockPool::shared();
    // The tree is a temporary and is gone at the end of this statement, so its blocks are back in
    // the pool when the count is taken.
    EXPECT_EQ(JSONDecoder::objectFromJSONString(large)[19999]["name"], Value("entry 19999"));
    const std::size_t kept = pool.keptCount();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(decode(large).objectAs<JDArray>()->count(), 20000u);
    EXPECT_FALSE(JSONDecoder::objectFromJSONString(large).isNil());
    // Two more large decodes, one of each container kind, leave the count as it was: blocks are
    // taken from the pool and returned, not piled up.
    EXPECT_EQ(pool.keptCount(), kept);
    // One small document is enough to empty the pool, so a single large decode does not hold on to
    // memory for good.
    EXPECT_FALSE(JSONDecoder::objectFromJSONString("{}").isNil());
    EXPECT_EQ(pool.keptCount(), 0u);
}

TEST(JSONDecoderTest, DecoderIsReusableAfterAFailure) {
    JSONDecoder decoder;
    // Stops with six containers still open; what is left of them must not end up in the next tree.
    const std::string bad = "[[[{\"a\": [1, 2,";
    const std::string good = "[{\"a\": [1, 2]}]";
    EXPECT_TRUE(decoder.objectWithUTF8String(bad.data(), bad.size()).isNil());
    Value value = decoder.objectWithUTF8String(good.data(), good.size());
    auto array = value.objectAs<JDArray>();
    ASSERT_TRUE(array);
    EXPECT_EQ(array->count(), 1u);
}

// Thousands of containers, some freed while the tree is built (a failed
// decode, a replaced key) and one kept past its decoder and its root: under
// the sanitizers, each tree's memory is neither freed early nor kept for good.
TEST(JSONDecoderTest, TreesOfManyContainersAreFreedOnceWithTheirLastContainer) {
    std::string many = "[";
    // Each object repeats its key, so its first, empty array is dropped while the tree is still
    // being built.
    for (int i = 0; i < 10000; ++i) many += "{\"k\":[],\"k\":[" + std::to_string(i) + "]},";
    Value kept;
    {
        JSONDecoder decoder;
        // The text still ends in a comma, so the x fails only after all 10000 objects are built.
        // It has to be put together before the line below turns that comma into the closing
        // bracket.
        const std::string failing = many + "x]";
        EXPECT_TRUE(decoder.objectWithUTF8String(failing.data(), failing.size()).isNil());
        many.back() = ']';
        const Value root = decoder.objectWithUTF8String(many.data(), many.size());
        auto array = root.objectAs<JDArray>();
        ASSERT_TRUE(array);
        ASSERT_EQ(array->count(), 10000u);
        // Keeps one object, which must keep the shared memory alive after its root and decoder are
        // gone.
        kept = array->objectAtIndex(9999);
    }
    auto dictionary = kept.objectAs<JDDictionary>();
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->count(), 1u);
    EXPECT_EQ(dictionary->objectForKey("k").objectAs<JDArray>()->objectAtIndex(0), Value(9999));
}

// Keys are kept once per tree; a tree decoded later with the same decoder
// never points at the keys of one freed before it.
TEST(JSONDecoderTest, KeysOfAFreedTreeAreNotReused) {
    JSONDecoder decoder;
    const std::string first = "{\"name\":1,\"size\":{\"name\":2}}";
    const std::string second = "[{\"size\":3,\"name\":4}]";
    // The result is not stored, so this tree is freed at once, while the decoder has already seen
    // "name" and "size".
    EXPECT_FALSE(decoder.objectWithUTF8String(first.data(), first.size()).isNil());
    // Uses the same names in another order and at another depth; a key remembered by address would
    // point into the freed tree.
    const Value again = decoder.mutableObjectWithUTF8String(second.data(), second.size());
    auto object = again.objectAs<JDArray>()->objectAtIndex(0).objectAs<JDDictionary>();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->objectForKey("size"), Value(3));
    EXPECT_EQ(object->objectForKey("name"), Value(4));
    std::vector<std::string> keys;
    object->getObjects(nullptr, &keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"size", "name"}));
}

// A key is first tried against the one met last at the same depth of the
// key stack: objects that break the rhythm there, keys that differ only in
// length or escapes, and keys too long to cache keep their own text.
TEST(JSONDecoderTest, ObjectsThatBreakTheOrderOfTheirKeysKeepTheirOwn) {
    const std::string documents[] = {
        R"([{"a":1,"b":2},{"a":3,"c":4},{"b":5},{"ab":6,"b":7},{"a\u0062":8,"b":9},{},{"a":10}])",
        R"([{"a key longer than any cached one":1},{"a key longer than any cached one!":2},)"
        R"({"a key longer than any cached one":3}])",
        R"({"x":{"y":{"z":1}},"y":{"x":{"y":2}},"z":[{"x":3},{"y":4}]})",
        R"([{"k":1,"k":2},{"k":3,"j":4,"k":5}])",
    };
    JSONDecoder decoder;
    // The second round starts with whatever keys and values the first left in the decoder.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : documents) {
            const std::string expected = canonicalText(JSONDecoder::objectFromJSONString(text));
            ASSERT_NE(expected, "(not serializable)") << text;
            EXPECT_EQ(canonicalText(decoder.objectWithUTF8String(text.data(), text.size())), expected) << text;
        }
    }
}

TEST(JSONDecoderTest, HostileInputFailsOrDecodesWithoutCrashing) {
    // Without a depth limit, nesting like this could exhaust the call stack of a recursive parser.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    ErrorRef error;
    EXPECT_TRUE(decode(deep, JDParseStrict, &error).isNil());
    EXPECT_EQ(error->localizedDescription(), "Nesting deeper than 1024 levels.");
    // Nesting of exactly kMaxDepth levels must still decode, so the limit itself is included.
    const std::string limit = std::string(JSONDecoder::kMaxDepth, '[') + std::string(JSONDecoder::kMaxDepth, ']');
    EXPECT_FALSE(decode(limit).isNil());

    const std::string deepObjects = [] {
        std::string text;
        // The same attempt with objects, where a key and a colon come between the levels.
        for (int i = 0; i < 5000; ++i) text += "{\"a\":";
        return text + "1" + std::string(5000, '}');
    }();
    EXPECT_TRUE(decode(deepObjects).isNil());

    // An integer of 5000 digits is out of range and refused, while as many digits after a decimal
    // point only add precision that is rounded away.
    const std::string huge = "[" + std::string(5000, '9') + "]";
    EXPECT_TRUE(decode(huge).isNil());
    const std::string hugeDouble = "[0." + std::string(5000, '1') + "]";
    EXPECT_FALSE(decode(hugeDouble).isNil());

    const std::string sample = "{\"k\": [\"v\\u00e9\\uD83D\\uDE00\", 1.5e3, -7, true, null], \"o\": {\"x\": \"y\"}}";
    // Cuts the sample before each of its bytes, so the text ends in turn inside escapes, a
    // surrogate pair, a number and a keyword. Nothing is expected of the result; the calls just
    // have to return.
    for (std::size_t cut = 0; cut < sample.size(); ++cut) {
        for (unsigned options : {0u, 15u}) decode(sample.substr(0, cut), options);
    }
    // Puts each byte value in the middle of a string, among them the quote, the backslash, zero
    // and bytes that cannot begin a UTF-8 character, with and without loose replacement.
    for (unsigned byte = 0; byte < 256; ++byte) {
        decode("[\"a" + std::string(1, static_cast<char>(byte)) + "b\"]", JDParseLooseUnicode);
        decode("[\"a" + std::string(1, static_cast<char>(byte)) + "b\"]");
    }
}

}  // namespace
