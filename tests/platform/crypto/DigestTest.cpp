/*
 * Compares digests, HMAC and hex output with fixed expected strings, and checks random bytes for
 * length and difference.
 */
#include <gtest/gtest.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5Context.h"
#include "platform/crypto/SecureRandom.h"

using namespace velora::platform::crypto;

namespace {

// The expected digests are written in lower case, so all comparisons go through this one form.
std::string lower(std::span<const std::uint8_t> bytes) { return Hex::encode(bytes, Hex::Case::Lower); }

}  // namespace

TEST(DigestTest, KnownVectors) {
    // RFC 1321 and FIPS 180 test suites.
    EXPECT_EQ(lower(Digest::md5(Digest::bytesOf(""))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(lower(Digest::md5(Digest::bytesOf("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(lower(Digest::sha1(Digest::bytesOf("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // At 56 bytes the message leaves no room in a 64-byte block for the padding byte and the
    // 8-byte length (56 + 1 + 8 = 65), so a second block is needed.
    EXPECT_EQ(lower(Digest::sha1(Digest::bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(lower(Digest::sha256(Digest::bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(lower(Digest::sha256(Digest::bytesOf(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(DigestTest, HmacSha1MatchesRfc2202) {
    std::vector<std::uint8_t> key(20, 0x0b);
    EXPECT_EQ(lower(Digest::hmacSha1(key, Digest::bytesOf("Hi There"))), "b617318655057264e28bc0b6fb378c8ef146be00");
    // A key of 4 bytes, shorter than the 20-byte digest, where the case above uses exactly 20.
    EXPECT_EQ(lower(Digest::hmacSha1(Digest::bytesOf("Jefe"), Digest::bytesOf("what do ya want for nothing?"))),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST(DigestTest, IncrementalMd5EqualsOneShot) {
    Md5Context context;
    context.update(Digest::bytesOf("message "));
    // An empty update in the middle must change nothing; the pieces add up to "message digest".
    context.update(Digest::bytesOf(""));
    context.update(Digest::bytesOf("digest"));
    EXPECT_EQ(lower(context.final()), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(DigestTest, HexWritesTheAskedCase) {
    // Bytes below 0x10 show that the leading zero is kept: 0x0F becomes "0F", not "F".
    const std::vector<std::uint8_t> bytes{0x00, 0xAB, 0x0F, 0xF0};
    EXPECT_EQ(Hex::encode(bytes, Hex::Case::Upper), "00AB0FF0");
    EXPECT_EQ(Hex::encode(bytes, Hex::Case::Lower), "00ab0ff0");
    EXPECT_EQ(Hex::encode({}, Hex::Case::Upper), "");
}

TEST(DigestTest, RandomBytesHaveTheAskedLengthAndDiffer) {
    EXPECT_TRUE(SecureRandom::bytes(0).empty());
    auto first = SecureRandom::bytes(32);
    auto second = SecureRandom::bytes(32);
    EXPECT_EQ(first.size(), 32u);
    // Two runs of 32 random bytes agree with a chance of 1 in 2^256, so a failure here means the
    // source repeats itself.
    EXPECT_NE(first, second);
}
