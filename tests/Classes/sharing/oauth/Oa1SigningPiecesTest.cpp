/*
 * Tests the building blocks of a signature apart from any request: percent-encoding, the Base64
 * encoder that breaks its output into lines, and HMAC-SHA1. Inputs and expected texts are fixed,
 * and small helpers supply predictable bytes and wrap the encoder's buffer call.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "Classes/sharing/oauth/Oa1Base64LineEncode.h"
#include "Classes/sharing/oauth/Oa1HMAC_SHA1SignatureProvider.h"
#include "Classes/sharing/oauth/Oa1URLEncoding.h"

namespace velora::app {
namespace {

std::vector<std::uint8_t> counting(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

std::optional<std::string> lineEncoded(const std::vector<std::uint8_t>& bytes, std::size_t room) {
    // "#" is not a Base64 character, so any place the encoder has written to can be told from an
    // untouched one.
    std::string out(room, '#');
    // Goes in as the room available and comes back as the number of characters written.
    std::size_t length = room;
    if (!Oa1Base64LineEncode(bytes.data(), bytes.size(), out.data(), &length)) {
        EXPECT_EQ(out, std::string(room, '#')) << "nothing written";
        return std::nullopt;
    }
    return out.substr(0, length);
}

// RFC 5849, section 3.6.
TEST(Oa1URLEncodingTest, OnlyUnreservedCharactersStay) {
    EXPECT_EQ(Oa1URLEncoding::URLEncodedString("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(Oa1URLEncoding::URLEncodedString(" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}"),
              "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D");
    EXPECT_EQ(Oa1URLEncoding::URLEncodedString("é云\n"), "%C3%A9%E4%BA%91%0A");
    // "+" stays a plus when decoding; it is not read as a space, as form decoding would do.
    EXPECT_EQ(Oa1URLEncoding::URLDecodedString("%E4%BA%91+%2B"), "云++");
    // Bad or cut-off escapes and bytes that are not UTF-8 give no result, which leaves the caller
    // to choose a fallback.
    for (const char* broken : {"%zz", "%", "%4", "%FF"}) EXPECT_FALSE(Oa1URLEncoding::URLDecodedString(broken)) << broken;
}

TEST(Oa1Base64LineEncodeTest, LinesOfSeventyTwoWithCrLfAndRoomChecked) {
    // 54 bytes make 72 characters, a full line, and its CR LF brings the room needed to 74. With
    // 73 the call refuses and writes nothing.
    EXPECT_EQ(lineEncoded(counting(54), 74),
              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1\r\n");
    EXPECT_FALSE(lineEncoded(counting(54), 73));
    // 20 bytes make seven groups of four, 28 characters. The line is not full, so no line break
    // follows.
    EXPECT_EQ(lineEncoded(counting(20), 28), "AAECAwQFBgcICQoLDA0ODxAREhM=");
    // One byte more than a full line: 72 + 2 + 4 = 80, again with no break after the short last
    // line.
    EXPECT_EQ(lineEncoded(counting(55), 80),
              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1\r\nNg==");
    EXPECT_EQ(lineEncoded({}, 0), "");
}

// RFC 2202's HMAC-SHA1 cases, their digests in Base64.
TEST(Oa1HMAC_SHA1SignatureProviderTest, Rfc2202Cases) {
    struct Case {
        std::string key, data, signature;
    };
    std::string range25;
    for (char c = 1; c <= 25; ++c) range25 += c;
    // The 80-byte keys are longer than SHA-1's 64-byte block, so HMAC hashes them first.
    const std::vector<Case> cases = {
        {std::string(20, '\x0b'), "Hi There", "thcxhlUFcmTii8C2+zeMjvFGvgA="},
        {"Jefe", "what do ya want for nothing?", "7/zfauXrL6LSdBbV8YTfnCWafHk="},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "El1zQrmsEc2Ro5r0iqF7T2PxddM="},
        {range25, std::string(50, '\xcd'), "TJAH9AJiUMa8hBT5v1DIbC1yNdo="},
        {std::string(20, '\x0c'), "Test With Truncation", "TBoDQktV4H/n8nvh1Yu5MkqaWgQ="},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First", "qkrl4VJy0A6VcFY3zoo7Ve1AIRI="},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6OmdD0UjfXhta7qnllx4CLv/GpE="},
    };
    const Oa1HMAC_SHA1SignatureProvider provider;
    EXPECT_EQ(provider.name(), "HMAC-SHA1");
    // The provider takes the text first and the key second, the reverse of the order in Case.
    for (const Case& each : cases) EXPECT_EQ(provider.signClearText(each.data, each.key), each.signature) << each.data;
}

}  // namespace
}  // namespace velora::app
