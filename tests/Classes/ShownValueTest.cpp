/*
 * Checks the two conversions that ready a Value for display: count() gives an unsigned 64-bit
 * number and text() gives escaped text. Both answer nullopt for a Value they cannot use, which
 * keeps that apart from 0 and from an empty text.
 */
#include "Classes/ShownValue.h"

#include <gtest/gtest.h>

using namespace velora::app;
using namespace velora::platform;

namespace {

TEST(ShownValueTest, CountsAreDigitsWithinSixtyFourBits) {
    // The upper limit is tried on both sides: 18446744073709551615 is 2^64 - 1 and passes, and one
    // more gives nullopt rather than wrapping to 0.
    const std::pair<Value, std::optional<std::uint64_t>> cases[] = {
        {Value("1048576"), 1048576},
        {Value("0"), 0},
        {Value(512), 512},
        {Value("18446744073709551615"), UINT64_MAX},
        {Value("18446744073709551616"), std::nullopt},
        {Value(std::string(400, '9')), std::nullopt},
        {Value("NaNtext"), std::nullopt},
        {Value("-5"), std::nullopt},
        {Value("+5"), std::nullopt},
        {Value(" 5"), std::nullopt},
        {Value("5 MB"), std::nullopt},
        {Value("1e3"), std::nullopt},
        {Value("0x10"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(), std::nullopt},
        {Value(-5), std::nullopt},
        {Value(2.5), std::nullopt},
    };
    for (const auto& [value, count] : cases) EXPECT_EQ(ShownValue::count(value), count) << value.description();
}

TEST(ShownValueTest, TextsAreShownWithTheirControlCharactersEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"Photos", "Photos"},
        {"\xE7\x85\xA7\xE7\x89\x87", "照片"},  // UTF-8 bytes that travelled as Latin-1
        {"", ""},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line\nbreak", "line\\nbreak"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(ShownValue::text(Value(raw)), shown) << raw;
    // Null gives nullopt, while the empty text above stays an empty text; a number is not turned
    // into digits.
    EXPECT_EQ(ShownValue::text(Value()), std::nullopt);
    EXPECT_EQ(ShownValue::text(Value(5)), std::nullopt);
}

}  // namespace
