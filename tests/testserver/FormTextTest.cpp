/*
 * Checks form decoding and OAuth percent-encoding, which treat a blank differently: parse reads
 * "+" as a blank, while encode writes "%20".
 */
#include <gtest/gtest.h>

#include "testserver/FormText.h"

using namespace velora::testserver;

TEST(FormTextTest, ReadsPairsAsFormsDo) {
    // Decoding happens once, so "%3D%253D" becomes "=%3D" and not "==". A name without "=" gives
    // the same empty value as "e=".
    const auto pairs = FormText::parse("a=1&b=x+y&c%40=%3D%253D&flag&e=");
    ASSERT_TRUE(pairs);
    const FormText::Pairs expected = {{"a", "1"}, {"b", "x y"}, {"c@", "=%3D"}, {"flag", ""}, {"e", ""}};
    EXPECT_EQ(*pairs, expected);
    EXPECT_TRUE(FormText::parse("")->empty());
    // One bad escape, in a name or a value, makes the whole parse fail.
    for (const char* broken : {"a=%zz", "a=%", "a=%4", "%G0=1"}) EXPECT_FALSE(FormText::parse(broken)) << broken;
}

// RFC 5849, section 3.6: only ALPHA, DIGIT, "-", ".", "_" and "~" stand for themselves.
TEST(FormTextTest, EncodesAsOAuthDoes) {
    EXPECT_EQ(FormText::encode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(FormText::encode(" !*'();:@&=+$,/?%#[]"), "%20%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_EQ(FormText::encode("云"), "%E4%BA%91");
    EXPECT_EQ(FormText::join({{"a b", "c&d"}, {"e", ""}}), "a%20b=c%26d&e=");
    EXPECT_EQ(FormText::withQuery("oauth://host", "a=1"), "oauth://host?a=1");
    // A URL that already has a query is extended with "&" instead of a second "?".
    EXPECT_EQ(FormText::withQuery("http://h/p?x=1", "a=1"), "http://h/p?x=1&a=1");
}
