/*
 * Checks which predicate formats are accepted and how an accepted one judges an object in memory.
 * Parsing gives an empty result for a format it refuses, so the evaluation test dereferences only
 * formats known to parse.
 */
#include "platform/stores/Predicate.h"

#include <gtest/gtest.h>

namespace velora::platform::stores {
namespace {

TEST(PredicateTest, ReadsTheComparisonsTheSystemWritesAndRefusesTheRest) {
    struct Case {
        const char* format;
        std::size_t arguments;
        bool read;
    };
    // Each %@ needs exactly one argument, so the same format passes with 1 and fails with 0 or 2.
    // Literals, LIKE, OR, hyphenated keys and an empty format are refused.
    const Case cases[] = {
        {"userID = %@", 1, true},          {"contentID == %@", 1, true},
        {"userID != %@", 1, true},         {"userID = %@ AND contentID = %@", 2, true},
        {"userID = %@ AND", 1, false},     {"userID = %@", 0, false},
        {"userID = %@", 2, false},         {"userID LIKE %@", 1, false},
        {"user-ID = %@", 1, false},        {"userID = 'x'", 0, false},
        {"", 0, false},                    {"userID = %@ OR contentID = %@", 2, false},
    };
    for (const Case& c : cases) {
        std::vector<Value> arguments(c.arguments, Value("v"));
        EXPECT_EQ(Predicate::withFormat(c.format, arguments).has_value(), c.read) << c.format;
    }
}

TEST(PredicateTest, EvaluatesLikeTheStoreIncludingAbsentValues) {
    EntityDescription entity{"DocumentEntity", {"userID", "photoURL"}};
    // Only userID is set, which leaves photoURL declared but absent.
    ManagedObject object(entity, {"DocumentEntity", 1, 0}, {{"userID", "u"}});
    EXPECT_TRUE(Predicate::withFormat("userID = %@", {"u"})->evaluate(object));
    EXPECT_FALSE(Predicate::withFormat("userID != %@", {"u"})->evaluate(object));
    EXPECT_TRUE(Predicate::withFormat("photoURL = %@", {Value()})->evaluate(object));
    // The first half holds, but an absent value does not differ from an empty one, so the AND is
    // false.
    EXPECT_FALSE(Predicate::withFormat("userID = %@ AND photoURL != %@", {"u", Value()})->evaluate(object));
    EXPECT_FALSE(Predicate::withFormat("other = %@", {"u"})->appliesTo(entity));
}

}  // namespace
}  // namespace velora::platform::stores
