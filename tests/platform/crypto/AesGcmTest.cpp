/*
 * Checks sealing and opening with AES-GCM: a known box opens, sealed data survives the round trip,
 * and a changed box or another key yields nullopt.
 */
#include "platform/crypto/AesGcm.h"

#include <gtest/gtest.h>

#include "platform/crypto/SecureRandom.h"

using namespace velora::platform::crypto;

namespace {

// Random for each run, so tests using it compare round trips and not fixed bytes.
const Bytes kKey = SecureRandom::bytes(AesGcm::kKeySize);

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Takes two digits at a time; a single digit left at the end is ignored, so "abc" gives one byte,
// 0xAB.
Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

}  // namespace

// The published GCM test case 14: AES-256, zero key and nonce, one
// zero block; a box is the nonce, the ciphertext and the tag.
TEST(AesGcmTest, OpensTheKnownVectorsBox) {
    const Bytes zeroKey(AesGcm::kKeySize, 0);
    const Bytes box = fromHex(
        "000000000000000000000000"
        "cea7403d4d606b6e074ec5d3baf39d18"
        "d0d1c8a799996bf0265b98b5d48ab919");
    EXPECT_EQ(AesGcm::open(zeroKey, box), Bytes(16, 0));
}

TEST(AesGcmTest, SealsEachTimeAfreshAndOpensWhatItSealed) {
    const Bytes secret = bytesOf("velora-test-password");
    const Bytes first = AesGcm::seal(kKey, secret);
    const Bytes second = AesGcm::seal(kKey, secret);
    // The same key and text give different boxes, because each seal uses a new nonce.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), AesGcm::kNonceSize + secret.size() + AesGcm::kTagSize);
    EXPECT_EQ(AesGcm::open(kKey, first), secret);
    EXPECT_EQ(AesGcm::open(kKey, second), secret);
    // An empty secret opens to empty bytes, which is distinct from the nullopt of a failure.
    EXPECT_EQ(AesGcm::open(kKey, AesGcm::seal(kKey, {})), Bytes());
}

TEST(AesGcmTest, AnAlteredShortOrForeignBoxDoesNotOpen) {
    const Bytes box = AesGcm::seal(kKey, bytesOf("token"));
    // Flips one bit in the nonce, in the first ciphertext byte and in the last tag byte, so each
    // part of the box is covered.
    for (const std::size_t at : {std::size_t{0}, AesGcm::kNonceSize, box.size() - 1}) {
        Bytes altered = box;
        altered[at] ^= 0x01;
        EXPECT_EQ(AesGcm::open(kKey, altered), std::nullopt) << "byte " << at;
    }
    EXPECT_EQ(AesGcm::open(kKey, Bytes(box.begin(), box.end() - 1)), std::nullopt);
    // One byte less than nonce and tag together, the size of a box with an empty secret.
    EXPECT_EQ(AesGcm::open(kKey, Bytes(AesGcm::kNonceSize + AesGcm::kTagSize - 1, 0)), std::nullopt);
    EXPECT_EQ(AesGcm::open(SecureRandom::bytes(AesGcm::kKeySize), box), std::nullopt);
    // A key of the wrong length throws, unlike a box that fails to open.
    EXPECT_THROW(AesGcm::seal(Bytes(16, 0), box), std::invalid_argument);
}
