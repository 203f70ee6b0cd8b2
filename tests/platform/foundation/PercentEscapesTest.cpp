/*
 * Checks which characters each kind of escaping leaves alone and that unescaping reverses it,
 * giving no value for broken input.
 */
#include <gtest/gtest.h>

#include "platform/foundation/PercentEscapes.h"

using namespace velora::platform;

TEST(PercentEscapesTest, DefaultSetEscapesOnlyWhatMayNotStandInAUrl) {
    EXPECT_EQ(PercentEscapes::escape("a b\"<>\\^`{|}中\x7F"),
              "a%20b%22%3C%3E%5C%5E%60%7B%7C%7D%E4%B8%AD%7F");
    EXPECT_EQ(PercentEscapes::escape("http://h/p?a=1&b=%41#f[0]!$'()*+,;@~"), "http://h/p?a=1&b=%41#f[0]!$'()*+,;@~");
    EXPECT_EQ(PercentEscapes::escape("a b", " "), "a b");
}

TEST(PercentEscapesTest, ExtraSetLeavesOnlyUnreservedCharacters) {
    const char* everyDelimiter = "!*'\"();:@&=+$,/?%#[] ";
    EXPECT_EQ(PercentEscapes::escape("aZ0-._~!*'\"();:@&=+$,/?%#[] x", {}, everyDelimiter),
              "aZ0-._~%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20x");
}

// The percent sign sets this apart: escape() leaves %41 as it stands, while here 100% becomes
// 100%25 and so survives unescaping.
TEST(PercentEscapesTest, UrlTextEscapesPercentButKeepsDelimiters) {
    EXPECT_EQ(PercentEscapes::escapeUrlText("http://f/x?Title=a b&Content=中 & 100%"),
              "http://f/x?Title=a%20b&Content=%E4%B8%AD%20&%20100%25");
}

TEST(PercentEscapesTest, UnescapeReadsUtf8AndRejectsBrokenEscapes) {
    EXPECT_EQ(PercentEscapes::unescape("a%20b%e4%B8%AD+"), "a b中+");
    EXPECT_EQ(PercentEscapes::unescape(PercentEscapes::escapeUrlText("x 100% 中")), "x 100% 中");
    // The last two are well-formed escapes but not UTF-8: the byte FF occurs in no character, and
    // E4 B8 lacks the third byte, AD, of 中.
    for (const char* broken : {"%", "a%2", "%zz", "%FF", "%E4%B8"}) {
        EXPECT_EQ(PercentEscapes::unescape(broken), std::nullopt) << broken;
    }
}
