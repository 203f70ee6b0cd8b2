/*
 * Compares the JSON writer's output with exact text, and its failures with the trace of errors
 * they leave, first on StdJsonWriter and then through StdJSON. A failed call gives a nil result,
 * and errorTrace holds the errors from the innermost at the front to the top level at the back.
 * The tests read both ends, because the error handed to the caller is the general one and the
 * cause sits at the front.
 */
#include "formats/json/StdJsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "formats/json/StdJSON.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"

using namespace velora::formats::json;
using namespace velora::platform;

namespace {

TEST(StdJsonWriterTest, WritesCompactInTheDictionarysOwnOrder) {
    // Key b goes in before a and must come out first, as no sorting was asked for. A \x escape
    // takes in every hex digit that follows it, so the character after \x01 must not be one; é is
    // not.
    Value object(Dict::make({{"b", Array::make({1, -2, 1.5, true, Value::null()})}, {"a", "x/y\t\"\\\x01é"}}));
    EXPECT_EQ(StdJsonWriter::JSONRepresentation(object).string(),
              "{\"b\":[1,-2,1.5,true,null],\"a\":\"x/y\\t\\\"\\\\\\u0001é\"}");
}

TEST(StdJsonWriterTest, SortsKeysAndIndentsOneMemberPerLine) {
    StdJsonWriter writer;
    writer.setSortKeys(true);
    writer.setHumanReadable(true);
    Value object(Dict::make({{"b", Array::make({1})}, {"a", Array::make()}}));
    // The empty array stays on its key's line, while the filled one puts its member on a line two
    // spaces deeper.
    EXPECT_EQ(writer.stringWithObject(object).string(), "{\n  \"a\" : [],\n  \"b\" : [\n    1\n  ]\n}");
}

// Each double as the shortest text that reads back as the same double.
TEST(StdJsonWriterTest, WritesDoublesSoThatTheyReadBackTheSame) {
    const std::pair<double, const char*> cases[] = {
        {0.30000000000000004, "0.30000000000000004"}, {0.1, "0.1"}, {100.0, "100"}, {-2.5, "-2.5"},
        {1e21, "1e+21"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(StdJsonWriter::JSONRepresentation(Value(Array::make({number}))).string(), "[" + std::string(text) + "]");
        // Tests the table itself: the expected text must parse to exactly the number beside it.
        EXPECT_EQ(std::strtod(text, nullptr), number) << text;
    }
}

TEST(StdJsonWriterTest, RefusesWhatJSONCannotHold) {
    struct Case {
        Value object;
        std::int64_t innermostCode;
        const char* innermost;
    };
    // The first four values fail inside a container, so a code 1 error lies beneath the top-level
    // one. The bare string fails at the top level, where the innermost error already has code 4.
    const Case cases[] = {
        {Value(Array::make({std::nan("")})), 1, "NaN is not a valid number in JSON"},
        {Value(Array::make({HUGE_VAL})), 1, "Infinity is not a valid number in JSON"},
        {Value(Array::make({Value(Bytes{1})})), 1, "JSON serialisation not supported for Data"},
        {Value(Dict::make({{"k", Value(Date{})}})), 1, "JSON serialisation not supported for Date"},
        {Value("text"), 4, "Not valid type for JSON"},
    };
    for (const auto& c : cases) {
        StdJsonWriter writer;
        ErrorRef error;
        EXPECT_TRUE(writer.stringWithObject(c.object, &error).isNil());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 4) << "the top level reports the failure";
        EXPECT_EQ(writer.errorTrace().front()->code(), c.innermostCode);
        EXPECT_EQ(writer.errorTrace().front()->localizedDescription(), c.innermost);
    }
}

TEST(StdJsonWriterTest, NamesTheKeyWhoseValueFailed) {
    StdJsonWriter writer;
    EXPECT_TRUE(writer.stringWithObject(Value(Dict::make({{"k", Value(Bytes{})}}))).isNil());
    // The trace holds the unsupported Data, then the key k, then the top level.
    ASSERT_EQ(writer.errorTrace().size(), 3u);
    EXPECT_EQ(writer.errorTrace()[1]->localizedDescription(), "Unsupported value for key k in object");
}

TEST(StdJsonWriterTest, CycleStopsAtTheNestingLimit) {
    auto array = Array::make();
    array->push(Value(array));
    StdJsonWriter writer;
    EXPECT_TRUE(writer.stringWithObject(Value(array)).isNil());
    EXPECT_EQ(writer.errorTrace().front()->code(), 7);
    // The array holds a reference to itself, which reference counting alone would not release, so
    // it is emptied by hand.
    array->clear();
}

TEST(StdJSONTest, FacadeKeepsACopyOfTheFailingTrace) {
    StdJSON json;
    EXPECT_EQ(json.maxDepth(), 512u);
    ErrorRef error;
    EXPECT_TRUE(json.objectWithString(Value("42"), &error).isNil());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 4);
    // The error given to the caller must be the same object as the last one in the trace.
    EXPECT_EQ(json.errorTrace().back(), error);

    // A depth of 1 allows the outer array but not the one inside it, for parsing and for writing
    // alike.
    json.setMaxDepth(1);
    EXPECT_TRUE(json.objectWithString(Value("[[1]]")).isNil());
    EXPECT_EQ(json.errorTrace().front()->code(), 7);
    EXPECT_TRUE(json.stringWithObject(Value(Array::make({Array::make()}))).isNil());
    EXPECT_EQ(json.errorTrace().front()->code(), 7);

    json.setSortKeys(true);
    // The limit of 1 still holds here, and a flat dictionary fits within it.
    EXPECT_EQ(json.stringWithObject(Value(Dict::make({{"b", 1}, {"a", 2}}))).string(), "{\"a\":2,\"b\":1}");
}

}  // namespace
