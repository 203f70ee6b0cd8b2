/*
 * Checks that Decimal keeps numbers by their digits where a double would lose some. Text goes in
 * through fromString, which gives no value for what it refuses, and comes out through toString or
 * a conversion to a machine number. The last test wraps decimals in Value and compares them there
 * with other kinds of number.
 */
#include "platform/foundation/Decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"

using namespace velora::platform;

namespace {

// The marker "(refused)" is no number, so a refusal cannot be mistaken for a result.
std::string roundTrip(const std::string& text) {
    const auto decimal = Decimal::fromString(text);
    return decimal ? decimal->toString() : "(refused)";
}

TEST(DecimalTest, KeepsTheDigitsOfTheText) {
    // Trailing zeros after the point stay, leading zeros go, and a zero loses its sign. Half to
    // even means that a dropped 5 leaves 2 as it is (025 becomes 020) but lifts 3 to 4 (035
    // becomes 040). A carry may run through all digits, as with the 38 nines and a half. 10e-129
    // is kept because it equals 1e-128.
    const std::pair<std::string, std::string> cases[] = {
        {"10000000000000000999", "10000000000000000999"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"1.50", "1.50"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"2.5E-3", "0.0025"},
        {"2e3", "2000"},
        {"007.10", "7.10"},
        {"0.00", "0.00"},
        {"-0.0", "0.0"},
        {"0e999", "0"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
        // Past 38 digits: rounded half to even.
        {"123456789012345678901234567890123456789", "123456789012345678901234567890123456790"},
        {"100000000000000000000000000000000000025", "100000000000000000000000000000000000020"},
        {"100000000000000000000000000000000000035", "100000000000000000000000000000000000040"},
        {"99999999999999999999999999999999999999.5", "100000000000000000000000000000000000000"},
        // Zeros move between the coefficient and the exponent to fit its range.
        {"1e160", "1" + std::string(160, '0')},
        {"10e-129", "0." + std::string(127, '0') + "1"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(roundTrip(text), expected) << text;
}

TEST(DecimalTest, RefusesWhatItCannotHoldInsteadOfRoundingToZeroOrInfinity) {
    // The first four are outside the range, one with an exponent too long for a 64-bit integer.
    // The others are malformed: a point needs digits on both sides, an e needs digits after it,
    // and a plus sign in front or a space is not accepted.
    for (const char* text : {"1E-999", "1e400", "1e-129", "1e99999999999999999999", "", "-", "1.", ".5", "+1", "1e",
                             "1e+", "0x10", "1 ", "--1"}) {
        EXPECT_EQ(roundTrip(text), "(refused)") << text;
    }
}

TEST(DecimalTest, ComparesByValue) {
    // Reads the result unchecked, so it may only be given text that parses.
    const auto d = [](const char* text) { return *Decimal::fromString(text); };
    EXPECT_EQ(d("1.5"), d("1.50"));
    EXPECT_EQ(d("0"), d("-0.000"));
    EXPECT_EQ(d("1e3"), Decimal(std::int64_t{1000}));
    EXPECT_LT(d("-2"), d("-1.5"));
    EXPECT_LT(d("0.099"), d("0.1"));
    // Written out with exponent 0, 1e127 has 128 digits, far more than the 38 kept, so the two
    // cannot simply be scaled alike.
    EXPECT_GT(d("1e127"), d("99999999999999999999999999999999999999"));
    EXPECT_LT(d("-1e127"), d("-0.5"));
}

TEST(DecimalTest, ConvertsToMachineNumbers) {
    const auto d = [](const char* text) { return *Decimal::fromString(text); };
    EXPECT_EQ(d("0.30000000000000004").toDouble(), 0.30000000000000004);
    EXPECT_EQ(d("-2.5E-3").toDouble(), -0.0025);
    EXPECT_EQ(d("1e160").toDouble(), 1e160);
    // The fraction is cut towards zero. Values outside the range stop at its nearest end: the
    // third is one below LLONG_MIN.
    EXPECT_EQ(d("-7.9").toInt64(), -7);
    EXPECT_EQ(d("1e30").toInt64(), LLONG_MAX);
    EXPECT_EQ(d("-9223372036854775809").toInt64(), LLONG_MIN);
    // Without its fraction this is exactly ULLONG_MAX; the next value is one above and stops
    // there.
    EXPECT_EQ(d("18446744073709551615.9").toUInt64(), ULLONG_MAX);
    EXPECT_EQ(d("18446744073709551616").toUInt64(), ULLONG_MAX);
    EXPECT_EQ(d("1e-128").toInt64(), 0);
    EXPECT_EQ(Decimal(std::int64_t{LLONG_MIN}).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal(std::uint64_t{ULLONG_MAX}).toString(), "18446744073709551615");
}

TEST(DecimalTest, IsANumberKindOfValue) {
    const Value decimal(*Decimal::fromString("10000000000000000999"));
    EXPECT_EQ(decimal.type(), Value::Type::Decimal);
    EXPECT_TRUE(decimal.isNumber());
    EXPECT_EQ(decimal.stringValue(), "10000000000000000999");
    EXPECT_EQ(decimal.description(), "10000000000000000999");
    // Above LLONG_MAX but below ULLONG_MAX, so only the unsigned conversion holds it.
    EXPECT_EQ(decimal.unsignedLongLongValue(), 10000000000000000999ull);
    // Doubles lie 2048 apart here, so the 999 is rounded away.
    EXPECT_EQ(decimal.doubleValue(), 1e19);
    // As doubles both would be 1e19; that they differ shows that the digits are compared.
    EXPECT_NE(decimal, Value(*Decimal::fromString("10000000000000001000")));

    const Value half(*Decimal::fromString("0.50"));
    EXPECT_TRUE(half.boolValue());
    EXPECT_EQ(half.intValue(), 0);
    EXPECT_EQ(half, Value(0.5));
    EXPECT_EQ(half, Value(*Decimal::fromString("0.5")));
    EXPECT_EQ(Value(*Decimal::fromString("12.0")), Value(12));
    EXPECT_EQ(Value(*Decimal::fromString("18446744073709551615")), Value(ULLONG_MAX));
    // Converted to unsigned, -1 would become ULLONG_MAX, so the sign has to count in the
    // comparison.
    EXPECT_NE(Value(*Decimal::fromString("-1")), Value(ULLONG_MAX));
}

}  // namespace
