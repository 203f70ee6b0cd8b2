/*
 * Compares formatted text with the expected result for printf conversions, the object conversion
 * %@ and numbered arguments.
 */
#include "platform/foundation/Format.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"

using namespace velora::platform;

TEST(FormatTest, PlatformConversions) {
    struct Case {
        std::string got;
        const char* expected;
    };
    Value nil;
    // The value 3.25 lies exactly halfway and rounds to the even digit, giving 3.2. Missing
    // arguments read as 0 or (null), and a lone percent sign at the end is kept.
    const Case cases[] = {
        {format("%@_temp", "/tmp/a"), "/tmp/a_temp"},
        {format("%@", nil), "(null)"},
        {format("a=%@&b=%@", Value(7), Value()), "a=7&b=(null)"},
        {format("%d|%lld|%u|%x|%X", -5, 1LL << 40, 7u, 255, 255), "-5|1099511627776|7|ff|FF"},
        {format("%.1f%@", 3.25, "MB"), "3.2MB"},
        {format("%s and %%", "text"), "text and %"},
        {format("%2$@-%1$i", 4, "x"), "x-4"},
        {format("%05d|%-3s|", 42, "a"), "00042|a  |"},
        {format("%@", Array::make({1})), "(\n    1\n)"},
        {format("%d %@"), "0 (null)"},
        {format("%ld", 3000000000LL), "3000000000"},
        {format("trailing %"), "trailing %"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}
