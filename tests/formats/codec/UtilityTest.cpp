/*
 * Checks text helpers for base64 and digests against fixed values, and file digests against the
 * text digest of the same bytes. Input that cannot be decoded or read gives an empty optional.
 * Letter case is part of the contract: MD5 and SHA-1 come out as upper-case hex, SHA-256 as
 * lower-case.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "formats/codec/DigitalSignatureAlgorithm.h"
#include "formats/codec/Utility.h"
#include "support/system/TempDirectory.h"

using namespace velora::formats::codec;
using namespace velora::testsupport;

TEST(UtilityTest, Base64OfTexts) {
    EXPECT_EQ(Utility::base64Encode("abc"), "YWJj");
    EXPECT_EQ(Utility::base64Encode("ab"), "YWI=");
    EXPECT_EQ(Utility::base64Encode("中文"), "5Lit5paH");
    EXPECT_FALSE(Utility::base64Encode(""));
    EXPECT_EQ(Utility::base64Decode("5Lit5paH"), "中文");
    EXPECT_EQ(Utility::base64Decode("YWI="), "ab");
    EXPECT_FALSE(Utility::base64Decode("YWI"));
    EXPECT_FALSE(Utility::base64Decode("/w==")) << "0xFF is not UTF-8";
}

TEST(UtilityTest, Md5OfTextsIsUpperCase) {
    EXPECT_EQ(Utility::md5Encode("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Utility::md5Encode(""), "D41D8CD98F00B204E9800998ECF8427E");
    // This spelling stops at the first zero byte, so the digest is that of "abc" alone.
    EXPECT_EQ(Utility::Md5Encode("abc\0ignored"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(UtilityTest, Md5OfFiles) {
    TempDirectory dir;
    // The temporary stream is closed at the end of the statement, so the file exists, empty,
    // before it is digested.
    std::ofstream(dir / "empty");
    std::string big(5000, 'x');  // several read pieces and a partial one
    std::ofstream(dir / "big", std::ios::binary) << big;

    EXPECT_EQ(Utility::md5FileEncode(dir / "empty"), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Utility::md5FileEncode(dir / "big"), Utility::md5Encode(big));
    EXPECT_EQ(Utility::md5FileEncode(dir / "missing"), std::nullopt);
    EXPECT_EQ(Utility::md5FileEncode(dir.path().string()), std::nullopt) << "a folder has no contents";
}

TEST(UtilityTest, ShaDigestsInTheirCases) {
    // Receives the binary digest beside the returned hex text; its first and last bytes must match
    // the text's ends, A9 and 9D.
    Digest::Sha1 raw{};
    const std::string abc = "abc";
    EXPECT_EQ(DigitalSignatureAlgorithm::sha1(Digest::bytesOf(abc), raw), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(raw[0], 0xA9);
    EXPECT_EQ(raw[19], 0x9D);
    EXPECT_EQ(DigitalSignatureAlgorithm::sha1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(DigitalSignatureAlgorithm::sha256("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
