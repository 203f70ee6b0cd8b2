/*
 * Checks the Base64 and digest helpers against fixed results, for text and for byte vectors.
 */
#include "testserver/TextCodec.h"

#include <gtest/gtest.h>

using namespace velora::testserver;

TEST(TextCodecTest, Base64PadsEveryLength) {
    // The last text is given its length, since a plain literal would end at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [text, encoded] : cases) EXPECT_EQ(TextCodec::base64(text), encoded) << encoded;
    EXPECT_EQ(TextCodec::base64(std::vector<std::uint8_t>{0xff, 0xfe, 0x00}), "//4A");
}

// MD5 is expected in upper case and SHA-256 in lower case.
TEST(TextCodecTest, DigestsInTheCaseTheServersWrite) {
    EXPECT_EQ(TextCodec::md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(TextCodec::md5Hex("我"), "16815254531798DC21EE979D1D9C6675");
    EXPECT_EQ(TextCodec::md5Hex(std::vector<std::uint8_t>{'a', 'b', 'c'}), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(TextCodec::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}
