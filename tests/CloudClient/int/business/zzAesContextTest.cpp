/*
 * Checks AES-128 decryption in ECB mode together with its key expansion, context setup and block
 * rounding. Published examples pin the exact values, and random texts encrypted by the test
 * server's cipher must come back unchanged. The remaining tests fix the edges: key length, partial
 * blocks, a missing vector and lengths around a block.
 */
#include <gtest/gtest.h>

#include <random>

#include "CloudClient/int/business/zzAesContext.h"
#include "platform/crypto/Hex.h"
#include "testserver/AesEcbCipher.h"

using namespace velora::cloud;
using namespace velora::platform::crypto;
using namespace velora::testserver;

namespace {

// Takes two digits at a time and drops an odd last one, so "2b7" would give the single byte 0x2b.
Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

Bytes randomBytes(std::mt19937& random, std::size_t count) {
    // The distribution draws int because the standard does not allow it to be used with 8-bit
    // types.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

}  // namespace

TEST(zzAesContextTest, MatchesTheStandardsExamples) {
    // FIPS 197, appendix A.1 (last expanded word) and appendix C.1 (one block).
    zzAesContext context;
    zzAesExpandKey(fromHex("2b7e151628aed2a6abf7158809cf4f3c").data(), context);
    // Word 43 is the last of the 44 that ten rounds need, 4 * (10 + 1), and it builds on the words
    // before it.
    EXPECT_EQ(context.encryptionKeys[43], 0xb6630ca6u);

    Bytes plain;
    ASSERT_TRUE(zzAesDecryptEcb(fromHex("69c4e0d86a7b0430d8cdb78070b4c55a"), fromHex("000102030405060708090a0b0c0d0e0f"),
                                plain));
    EXPECT_EQ(Hex::encode(plain, Hex::Case::Lower), "00112233445566778899aabbccddeeff");
}

TEST(zzAesContextTest, DecryptsWhatOpenSslEncryptsForRandomKeysAndTexts) {
    // The fixed seed gives the same keys and texts on each run, so the trial number is enough to
    // find a failing case again.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 200; ++trial) {
        Bytes key = randomBytes(random, 16);
        // Gives 0 to 8 whole blocks. Trial 0 has an empty text, which must decrypt successfully to
        // nothing.
        Bytes text = randomBytes(random, 16 * static_cast<std::size_t>(trial % 9));
        Bytes plain;
        ASSERT_TRUE(zzAesDecryptEcb(AesEcbCipher::encrypt(key, text), key, plain));
        ASSERT_EQ(plain, text) << "trial " << trial;
    }
}

TEST(zzAesContextTest, OnlyTheFirstSixteenKeyBytesCount) {
    Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    Bytes longKey = key;
    // Makes an 18-byte key whose tail would change the result if it were used.
    longKey.insert(longKey.end(), {0xff, 0xee});
    Bytes cipher = AesEcbCipher::encrypt(key, Bytes(32, 'x'));
    Bytes plain;
    ASSERT_TRUE(zzAesDecryptEcb(cipher, longKey, plain));
    EXPECT_EQ(plain, Bytes(32, 'x'));
}

TEST(zzAesContextTest, RefusesPartialBlocksAndShortKeys) {
    Bytes key(16, 1);
    // Starts with a byte in it, so the check for emptiness shows that a refusal clears the output.
    Bytes plain{9};
    EXPECT_FALSE(zzAesDecryptEcb(Bytes(17, 0), key, plain));
    EXPECT_TRUE(plain.empty());
    EXPECT_FALSE(zzAesDecryptEcb(Bytes(16, 0), Bytes(15, 1), plain));
}

TEST(zzAesContextTest, SetupKeepsTheVectorOrZeros) {
    zzAesContext context;
    Bytes key(16, 7);
    Bytes vector(16, 0xab);
    zzAesSetup(context, 0, key.data(), vector.data());
    EXPECT_EQ(context.iv[15], 0xab);
    EXPECT_EQ(context.blockSize, 16u);
    // Reuses the context that holds 0xab, so zeros can come only from this call overwriting the
    // old vector.
    zzAesSetup(context, 0, key.data(), nullptr);
    EXPECT_EQ(context.iv, (std::array<std::uint8_t, 16>{}));
}

TEST(zzAesContextTest, RoundsUpToWholeBlocks) {
    // Whole multiples, zero included, stay as they are, and one byte more costs a full block: 17
    // becomes 32.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {48, 48}};
    for (auto [length, rounded] : cases) EXPECT_EQ(zzAesRoundUp(length, 16), rounded) << length;
}
