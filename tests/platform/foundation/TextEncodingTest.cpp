#include <gtest/gtest.h>

#include "platform/foundation/TextEncoding.h"

using namespace velora::platform;

TEST(TextEncodingTest, DecodesByIanaName) {
    struct Case {
        const char* bytes;
        const char* charset;
        const char* text;
    };
    for (const Case& c : {Case{"\xD6\xD0\xCE\xC4", "GBK", "中文"},
                          Case{"\xE4\xB8\xAD", "utf-8", "中"},
                          Case{"caf\xE9", "ISO-8859-1", "café"},
                          Case{"caf\xE9", "latin1", "café"}}) {
        EXPECT_EQ(TextEncoding::decode(std::string_view(c.bytes), c.charset), c.text) << c.charset;
    }
    EXPECT_EQ(TextEncoding::decode(Bytes{0x61, 0x62}, TextEncoding::kUtf8), "ab");
}

TEST(TextEncodingTest, UnknownNameOrInvalidBytesGiveNothing) {
    EXPECT_FALSE(TextEncoding::isKnownCharset("x-no-such-charset"));
    EXPECT_FALSE(TextEncoding::isKnownCharset(""));
    EXPECT_TRUE(TextEncoding::isKnownCharset("UTF-8"));
    EXPECT_EQ(TextEncoding::decode(std::string_view("abc"), "x-no-such-charset"), std::nullopt);
    EXPECT_EQ(TextEncoding::decode(std::string_view("abc"), ""), std::nullopt);
    EXPECT_EQ(TextEncoding::decode(std::string_view("a\xE4\xB8"), TextEncoding::kUtf8), std::nullopt);
    EXPECT_EQ(TextEncoding::decode(std::string_view("\xFF\xFF"), "Shift_JIS"), std::nullopt);
}

TEST(TextEncodingTest, Utf8CarriedAsLatin1ComesBack) {
    std::string name = "文件 1.txt";
    std::string carried = TextEncoding::fromLatin1(name);
    EXPECT_EQ(carried.size(), 2 * 6 + 6);
    EXPECT_EQ(TextEncoding::decode(carried, TextEncoding::kUtf8), "æ\u0096\u0087ä»¶ 1.txt");
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8(carried), name);
}

TEST(TextEncodingTest, Latin1TextThatIsNotUtf8GivesNothing) {
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8("café"), std::nullopt);
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8("中"), std::nullopt);
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8("plain"), "plain");
}
