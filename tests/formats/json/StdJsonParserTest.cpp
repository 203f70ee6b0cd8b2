/*
 * Checks the JSON parser through its public calls: which value a text yields, and which errors a
 * bad text leaves behind. Failures are seen from two ends, the newest error handed back through
 * the out parameter and the whole list from errorTrace(), whose front is the innermost cause. The
 * number tests also send parsed values through the writer, so a lost digit shows up as changed
 * text. Several tests reuse one parser for many calls and so rely on each call starting afresh.
 */
#include "formats/json/StdJsonParser.h"

#include <gtest/gtest.h>

#include "formats/json/StdJsonWriter.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"

using namespace velora::formats::json;
using namespace velora::platform;

namespace {

// Holds the outermost error expected for an input, not its root cause. "[01]" is listed with code
// 3 from the enclosing array, while the trace test finds code 2 for the number itself.
struct ParseFailure {
    const char* input;
    std::int64_t code;
    const char* message;
};

class StdJsonParserFailureTest : public testing::TestWithParam<ParseFailure> {};

TEST_P(StdJsonParserFailureTest, FailsWithNewestError) {
    StdJsonParser parser;
    ErrorRef error;
    EXPECT_TRUE(parser.objectWithString(Value(GetParam().input), &error).isNil());
    // Stops the test here if no error was set, since the next lines dereference it.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), StdJsonBase::kErrorDomain);
    EXPECT_EQ(error->code(), GetParam().code);
    EXPECT_EQ(error->localizedDescription(), GetParam().message);
}

// Code 3 recurs with several messages, so the message is what tells those cases apart. The first
// three inputs parse as values but are refused because the top level must be an array or object.
INSTANTIATE_TEST_SUITE_P(
    Cases, StdJsonParserFailureTest,
    testing::Values(ParseFailure{"1", 4, "Valid fragment, but not JSON"},
                    ParseFailure{"true", 4, "Valid fragment, but not JSON"},
                    ParseFailure{"\"text\"", 4, "Valid fragment, but not JSON"},
                    ParseFailure{"[1] x", 10, "Garbage after JSON"},
                    ParseFailure{"[1,]", 9, "Trailing comma disallowed in array"},
                    ParseFailure{"{\"a\":1 , }", 9, "Trailing comma disallowed in object"},
                    ParseFailure{"[01]", 3, "Expected value while parsing array"},
                    ParseFailure{"[+1]", 3, "Expected value while parsing array"},
                    ParseFailure{"[tru]", 3, "Expected value while parsing array"},
                    ParseFailure{"", 11, "Unexpected end of string"},
                    ParseFailure{"[1", 11, "End of input while parsing array"},
                    ParseFailure{"{\"a\":1", 11, "End of input while parsing object"},
                    ParseFailure{"{1:2}", 3, "Object key string expected"},
                    ParseFailure{"{\"a\" 2}", 3, "Expected ':' separating key and value"},
                    ParseFailure{"{\"a\":}", 3, "Object value expected for key: a"},
                    ParseFailure{"[\"a\tb\"]", 3, "Expected value while parsing array"},
                    ParseFailure{"[1e400]", 3, "Expected value while parsing array"}));

TEST(StdJsonParserTest, ErrorTraceRunsInnermostFirstEachHoldingTheEarlier) {
    StdJsonParser parser;
    EXPECT_TRUE(parser.objectWithString(Value("[01]")).isNil());
    const auto& trace = parser.errorTrace();
    // One entry for the number and one for the array around it. The assertion also guards the
    // indexing below.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0]->code(), 2);
    EXPECT_EQ(trace[0]->localizedDescription(), "Leading 0 disallowed in number");
    EXPECT_EQ(trace[1]->underlyingError(), trace[0]);
}

TEST(StdJsonParserTest, StringErrorsComeBeforeTheirContext) {
    struct Case {
        const char* input;
        std::int64_t innermostCode;
        const char* innermost;
    };
    // A doubled backslash reaches the parser as an escape to decode, whereas \x01 is turned into a
    // raw control byte by the C++ compiler.
    const Case cases[] = {
        {"[\"\\uDE00\"]", 6, "Invalid high character in surrogate pair"},
        {"[\"\\uD83Dx\"]", 6, "Missing low character in surrogate pair"},
        {"[\"\\uD83D\\u0041\"]", 6, "Invalid low surrogate char"},
        {"[\"\\u12G4\"]", 6, "Missing hex digit in quad"},
        {"[\"\\q\"]", 8, "Illegal escape sequence '0x71'"},
        {"[\"a\\n\x01\"]", 5, "Unescaped control character '0x1'"},
        {"[\"abc", 11, "Unexpected EOF while parsing string"},
    };
    for (const auto& c : cases) {
        StdJsonParser parser;
        EXPECT_TRUE(parser.objectWithString(Value(c.input)).isNil()) << c.input;
        ASSERT_FALSE(parser.errorTrace().empty()) << c.input;
        // Looks at the front only, because later entries describe the enclosing context rather
        // than the string fault.
        EXPECT_EQ(parser.errorTrace().front()->code(), c.innermostCode) << c.input;
        EXPECT_EQ(parser.errorTrace().front()->localizedDescription(), c.innermost) << c.input;
    }
}

// Nil differs from an empty string, which reports code 11 in the table above.
TEST(StdJsonParserTest, NilInputIsItsOwnError) {
    StdJsonParser parser;
    ErrorRef error;
    EXPECT_TRUE(parser.objectWithString(Value(), &error).isNil());
    EXPECT_EQ(error->code(), 12);
    EXPECT_EQ(error->localizedDescription(), "Input was 'nil'");
}

TEST(StdJsonParserTest, ReadsContainersLiteralsAndStrings) {
    Value value = StdJsonParser::JSONValue(
        Value(" {\"a\" : [1 2, true, false, null], \"b\": {}, \"c\": [], \"d\": \"x\\/\\t\\u00e9\\uD83D\\uDE00\","
              " \"a\": \"again\"} "));
    ASSERT_TRUE(value.isDict());
    // Five pairs are read but "a" occurs twice, so four keys remain and the later value replaces
    // the array.
    EXPECT_EQ(value.dict()->size(), 4u);
    EXPECT_EQ(value["a"], Value("again"));
    EXPECT_TRUE(value["b"].isDict() && value["b"].dict()->empty());
    EXPECT_TRUE(value["c"].isArray() && value["c"].array()->empty());
    EXPECT_EQ(value["d"].string(), "x/\t\xC3\xA9\xF0\x9F\x98\x80");

    // The missing comma between 1 and 2 is tolerated, giving five elements.
    Value array = StdJsonParser::JSONValue(Value("[1 2, true, false, null]"));
    EXPECT_EQ(array, Value(Array::make({1, 2, true, false, Value::null()})));
}

// Member order matters: the table fills it by position and the loop unpacks it the same way.
struct NumberCase {
    const char* text;
    Value::Type type;
    // As the writer gives it back.
    std::string written;
};

// Integers while they fit 64 bits, exact decimals otherwise: the digits of the
// text survive a read and a write.
TEST(StdJsonParserTest, NumbersKeepTheirDigitsThroughReadingAndWriting) {
    // 9223372036854775807 is the largest signed 64-bit value, so one more switches to Decimal. A
    // fraction or exponent gives Decimal even for a whole number: 2e3 is written as 2000. 1.50
    // keeps its trailing zero, but -0 is an Int and loses its sign.
    const NumberCase cases[] = {
        {"9223372036854775807", Value::Type::Int, "9223372036854775807"},
        {"-0", Value::Type::Int, "0"},
        {"-12", Value::Type::Int, "-12"},
        {"9223372036854775808", Value::Type::Decimal, "9223372036854775808"},
        {"10000000000000000999", Value::Type::Decimal, "10000000000000000999"},
        {"-9223372036854775809", Value::Type::Decimal, "-9223372036854775809"},
        {"1.5", Value::Type::Decimal, "1.5"},
        {"1.50", Value::Type::Decimal, "1.50"},
        {"0.0", Value::Type::Decimal, "0.0"},
        {"0.30000000000000004", Value::Type::Decimal, "0.30000000000000004"},
        {"2e3", Value::Type::Decimal, "2000"},
        {"2.5E-3", Value::Type::Decimal, "0.0025"},
        {"1e-128", Value::Type::Decimal, "0." + std::string(127, '0') + "1"},
        {"12345678901234567890.123456789012345678", Value::Type::Decimal, "12345678901234567890.123456789012345678"},
    };
    StdJsonParser parser;
    StdJsonWriter writer;
    for (const auto& [text, type, written] : cases) {
        // Wrapped in brackets because a bare number is rejected as a fragment.
        const Value array = parser.objectWithString(Value("[" + std::string(text) + "]"));
        ASSERT_TRUE(array.isArray()) << text;
        EXPECT_EQ(array[0].type(), type) << text;
        EXPECT_EQ(writer.stringWithObject(array).string(), "[" + written + "]") << text;
    }
}

TEST(StdJsonParserTest, NumbersBeyondTheDecimalRangeFailOnBothSides) {
    // The lower edge lies between 1e-128, accepted in the table above, and the exponent -129 here.
    for (const char* text : {"[1e400]", "[1E-999]", "[-1e-129]"}) {
        StdJsonParser parser;
        EXPECT_TRUE(parser.objectWithString(Value(text)).isNil()) << text;
        ASSERT_FALSE(parser.errorTrace().empty());
        EXPECT_EQ(parser.errorTrace()[0]->code(), 2);
        EXPECT_EQ(parser.errorTrace()[0]->localizedDescription(), "Failed creating decimal instance");
    }
}

TEST(StdJsonParserTest, NestingLimitIs512ByDefaultAndZeroLiftsIt) {
    // Builds balanced arrays, so nested(2) is "[[]]".
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    StdJsonParser parser;
    EXPECT_TRUE(parser.objectWithString(Value(nested(512))).isArray());
    EXPECT_TRUE(parser.objectWithString(Value(nested(513))).isNil());
    EXPECT_EQ(parser.errorTrace().front()->code(), 7);
    EXPECT_EQ(parser.errorTrace().front()->localizedDescription(), "Nested too deep");

    // Set on the same parser, so the new limit has to apply to later calls.
    parser.setMaxDepth(0);
    EXPECT_TRUE(parser.objectWithString(Value(nested(2000))).isArray());
}

// The failing call comes first on purpose: its errors would still be listed after the good one if
// the trace were not reset.
TEST(StdJsonParserTest, EachCallStartsWithAnEmptyTrace) {
    StdJsonParser parser;
    EXPECT_TRUE(parser.objectWithString(Value("[")).isNil());
    EXPECT_FALSE(parser.errorTrace().empty());
    EXPECT_TRUE(parser.objectWithString(Value("[]")).isArray());
    EXPECT_TRUE(parser.errorTrace().empty());
}

TEST(StdJsonParserTest, TruncatedAndInvalidInputFailsOrReadsWithoutCrashing) {
    const std::string sample = "{\"k\": [\"v\\u00e9\\uD83D\\uDE00\", 1.5e3, -7, true, null], \"o\": {\"x\": \"y\"}}";
    StdJsonParser parser;
    EXPECT_TRUE(parser.objectWithString(Value(sample)).isDict());
    // Stops short of the full length, since only the whole text parses. Each shorter prefix lacks
    // the outer closing brace, and cut 0 is the empty string.
    for (std::size_t cut = 0; cut < sample.size(); ++cut) {
        EXPECT_TRUE(parser.objectWithString(Value(sample.substr(0, cut))).isNil());
    }
    for (unsigned byte = 128; byte < 256; ++byte) {
        // Bytes that are not UTF-8 pass through unchanged.
        Value value = parser.objectWithString(Value("[\"a" + std::string(1, static_cast<char>(byte)) + "\\n\"]"));
        ASSERT_TRUE(value.isArray());
        // The three bytes are the letter a, the high byte, and the newline decoded from the
        // escape.
        EXPECT_EQ(value[0].string().size(), 3u);
    }
}

}  // namespace
