/*
 * Checks text helpers that take UTF-8: UTF-16 conversion and length, malformed input, case
 * mapping, trimming and hashing. Table rows run through one loop that streams the input into the
 * failure message, so a failing row can be told apart.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Text.h"

using namespace velora::platform;

TEST(TextTest, Utf16LengthCountsCodeUnits) {
    struct Case {
        const char* utf8;
        std::size_t units;
    };
    // The emoji needs a surrogate pair in UTF-16, so "a😀" is 1 + 2 = 3 units although it has two
    // characters.
    for (const Case& c : {Case{"", 0}, Case{"abc", 3}, Case{"中文", 2}, Case{"a😀", 3}}) {
        EXPECT_EQ(Text::utf16Length(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(Text::fromUtf16(Text::toUtf16(c.utf8)), c.utf8);
    }
    EXPECT_EQ(Text::toUtf16("😀"), u"\xD83D\xDE00");
}

TEST(TextTest, MalformedInputBecomesReplacementCharacter) {
    // E4 opens a three-byte sequence and only B8 follows, so the last character is cut short.
    EXPECT_FALSE(Text::isValidUtf8("a\xE4\xB8"));
    EXPECT_TRUE(Text::isValidUtf8("a中"));
    EXPECT_EQ(Text::fromUtf16(Text::toUtf16("a\xFF")), "a\xEF\xBF\xBD");
    // DE00 is a low surrogate with no high one before it. EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(Text::fromUtf16(u"\xDE00z"), "\xEF\xBF\xBDz");
}

TEST(TextTest, CaseMappingCoversUnicode) {
    // İ becomes i plus a combining dot, so a mapping may lengthen the text.
    EXPECT_EQ(Text::lowercase("ÀbC-Iİ"), "àbc-ii̇");
    EXPECT_EQ(Text::uppercase("àbc straße"), "ÀBC STRASSE");
    EXPECT_EQ(Text::lowercase("GZIP"), "gzip");
    // Plain ASCII takes a shorter road; the letters' neighbours stay as they are.
    EXPECT_EQ(Text::lowercase("@AZ[`az{ X-Range"), "@az[`az{ x-range");
    EXPECT_EQ(Text::uppercase("@AZ[`az{ x-range"), "@AZ[`AZ{ X-RANGE");
}

TEST(TextTest, TrimmingStopsAtTheFirstKeptCharacter) {
    struct Case {
        const char* text;
        const char* blanks;
        const char* blanksAndNewlines;
    };
    for (const Case& c : {Case{"  text/xml\t", "text/xml", "text/xml"},
                          Case{"\n a b \r\n", "\n a b \r\n", "a b"},
                          Case{"\u3000全角\u3000", "全角", "全角"},
                          Case{" \t ", "", ""},
                          Case{"", "", ""}}) {
        EXPECT_EQ(Text::trimWhitespace(c.text), c.blanks) << c.text;
        EXPECT_EQ(Text::trimWhitespaceAndNewlines(c.text), c.blanksAndNewlines) << c.text;
    }
}

TEST(TextTest, HashIsStableAcrossRuns) {
    // Literal values are compared, so a hash seeded anew for each process would fail here.
    EXPECT_EQ(Text::hash(""), 0x811C9DC5u);
    EXPECT_EQ(Text::hash("a"), 0xE40C292Cu);
    EXPECT_EQ(Text::hash("http://h/a"), Text::hash(std::string("http://h/") + "a"));
    EXPECT_NE(Text::hash("http://h/a"), Text::hash("http://h/b"));
}
