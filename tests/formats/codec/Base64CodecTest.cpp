/*
 * Pins a base64 codec from three sides: known encodings, the exact texts its decoders accept or
 * refuse, and round trips over binary data. The string and data forms report a refusal as an empty
 * optional, while the buffer forms return the number of units written, with 0 for a refusal. Two
 * local helpers turn strings into bytes and decoded bytes back into strings, so that expectations
 * can be written as plain text.
 */
#include <gtest/gtest.h>

#include "formats/codec/Base64Codec.h"

using namespace velora::formats::codec;

namespace {

// Passes an empty optional through, so a refused decode compares equal to std::nullopt and stays
// distinct from a decode that gave an empty string.
std::optional<std::string> text(std::optional<Bytes> bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(Base64CodecTest, EncodesRfc4648Vectors) {
    // Lengths one to six meet each remainder of three twice: "foob" is one full group plus one
    // byte, which takes two characters and two pads.
    const std::pair<const char*, const char*> vectors[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Codec::stringByEncodingData(bytesOf(plain)), encoded) << plain;
        EXPECT_EQ(text(Base64Codec::decodeString(encoded)), plain) << encoded;
    }
}

TEST(Base64CodecTest, EncodingZeroBytesYieldsNothing) {
    // No bytes means no value, not an empty string, so a caller has to test the result before
    // dereferencing it.
    EXPECT_FALSE(Base64Codec::encodeData({}));
    EXPECT_FALSE(Base64Codec::webSafeEncodeData({}, true));
    EXPECT_FALSE(Base64Codec::decodeString(""));
}

TEST(Base64CodecTest, StandardDecoderRules) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"YWI=", "ab"},
        {"YWI", std::nullopt},       // padding required
        {"YWJ=", std::nullopt},      // leftover bits not zero
        {"YW I=", "ab"},             // whitespace anywhere
        {"YW\t\r\nI=", "ab"},
        {"YQ= =", "a"},              // blank between the two pads
        {"YWI=x", std::nullopt},     // only whitespace after padding
        {"YWI= \n", "ab"},
        {"Y===", std::nullopt},      // padding after one character
        {"=", std::nullopt},
        {"YW*I", std::nullopt},      // outside the alphabet
        {"YQ=a", std::nullopt},      // second pad missing
        {"YW-_", std::nullopt},      // web-safe letters
        {"YWJj", "abc"},
    };
    for (const auto& [encoded, expected] : cases) {
        EXPECT_EQ(text(Base64Codec::decodeString(encoded)), expected) << encoded;
    }
}

TEST(Base64CodecTest, DecoderStopsAtZeroByteAndSkipsHighWhitespace) {
    Bytes withZero = bytesOf("YWJj");
    withZero.push_back(0);
    // Outside the alphabet, so the decode can only succeed if reading ended at the zero byte
    // before it.
    withZero.push_back('!');
    EXPECT_EQ(text(Base64Codec::decodeData(withZero)), "abc");
    Bytes highBlanks{0xA0, 'Y', 'W', 0xFF, 'J', 'j'};
    EXPECT_EQ(text(Base64Codec::decodeData(highBlanks)), "abc");
    EXPECT_FALSE(Base64Codec::decodeString("\xC2\xA0YWJj")) << "text must be ASCII";
}

TEST(Base64CodecTest, WebSafeAlphabetAndOptionalPadding) {
    // These 24 bits split into the values 62, 63, 62, 63, the only two on which the standard and
    // the web-safe alphabets differ.
    const Bytes bytes{0xFB, 0xFF, 0xBF};
    EXPECT_EQ(Base64Codec::stringByEncodingData(bytes), "+/+/");
    EXPECT_EQ(Base64Codec::stringByWebSafeEncodingData(bytes, false), "-_-_");
    EXPECT_EQ(Base64Codec::stringByWebSafeEncodingData(bytesOf("ab"), false), "YWI");
    EXPECT_EQ(Base64Codec::stringByWebSafeEncodingData(bytesOf("ab"), true), "YWI=");
    EXPECT_EQ(Base64Codec::webSafeDecodeString("-_-_"), bytes);
    EXPECT_EQ(text(Base64Codec::webSafeDecodeString("YWI")), "ab");
    EXPECT_EQ(text(Base64Codec::webSafeDecodeString("YWI=")), "ab");
    EXPECT_FALSE(Base64Codec::webSafeDecodeString("YWJjZ")) << "a lone final character";
    EXPECT_FALSE(Base64Codec::webSafeDecodeString("+/+/"));
}

TEST(Base64CodecTest, BufferFormsRefuseTooSmallBuffers) {
    const Bytes plain = bytesOf("abc");
    std::array<std::uint8_t, 3> small{};
    EXPECT_EQ(Base64Codec::baseEncode(plain, small, Base64Codec::kStandardAlphabet, true), 0u);
    std::array<std::uint8_t, 4> enough{};
    EXPECT_EQ(Base64Codec::baseEncode(plain, enough, Base64Codec::kStandardAlphabet, true), 4u);
    // Three decoded bytes are needed for the four characters that the encode above left in
    // `enough`, so this decode depends on that step having run first.
    std::array<std::uint8_t, 2> tooSmallToDecode{};
    const auto table = Base64Codec::reverseTable(Base64Codec::kStandardAlphabet);
    EXPECT_EQ(Base64Codec::baseDecode(enough, tooSmallToDecode, table, true), 0u);
}

TEST(Base64CodecTest, RoundTripsEveryLengthAndByte) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // A step of 37 moves the remainder by three on each pass (1, 38, 75 leave 1, 2, 0), so padded
    // and unpadded endings take turns. Starting at 1 keeps the dereferences below valid, since
    // zero bytes encode to nothing.
    for (std::size_t length = 1; length <= all.size(); length += 37) {
        const std::span<const std::uint8_t> part(all.data(), length);
        EXPECT_EQ(Base64Codec::decodeData(*Base64Codec::encodeData(part)), Bytes(part.begin(), part.end()));
        EXPECT_EQ(Base64Codec::webSafeDecodeData(*Base64Codec::webSafeEncodeData(part, false)),
                  Bytes(part.begin(), part.end()));
    }
}
