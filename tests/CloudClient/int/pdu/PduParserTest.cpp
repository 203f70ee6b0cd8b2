// The WSP value readers of the MMS decoder.
#include "CloudClient/int/pdu/PduParser.h"

#include <gtest/gtest.h>

#include <string>

#include "support/foundation/Octets.h"

using namespace velora::cloud;
using namespace velora::testsupport;

namespace {

TEST(PduParserTest, UnsignedIntegersAndLengths) {
    struct Case {
        Bytes pdu;
        std::uint32_t value;
        std::size_t consumed;
    };
    // Each octet gives seven bits, and a set high bit says that another follows: 0x81 0x00 is 1
    // shifted by 7, or 128. In the last case the leading 1 is shifted by 35 places, out of the 32
    // bits, and only the final 1 remains.
    const Case uintvars[] = {
        {bytes({0x81, 0x00}), 128, 2},
        {bytes({0x7F}), 127, 1},
        {bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), 0xFFFFFFFFu, 5},
        // Bits shifted out at the top are lost.
        {bytes({0x81, 0x80, 0x80, 0x80, 0x80, 0x01}), 1, 6},
    };
    for (const auto& c : uintvars) {
        // The cursor stays on the parser between calls, so each case needs a new one to start at
        // octet 0.
        PduParser parser;
        EXPECT_EQ(parser.parseUnsignedInt(c.pdu), c.value);
        EXPECT_EQ(parser.readRange().location, c.consumed);
        EXPECT_FALSE(parser.failed());
    }

    PduParser quoted;
    // 0x1F says that the length follows as a uintvar: 0x81 0x01 is 128 + 1 = 129. The 129 filler
    // octets are needed, because a length greater than the bytes left fails the decode.
    const Bytes lengthQuote = bytes({0x1F, 0x81, 0x01}) + Bytes(129, 'x');
    EXPECT_EQ(quoted.parseValueLength_Yang(lengthQuote), 129);
    EXPECT_EQ(quoted.readRange().location, 3u);

    PduParser invalid;
    // 0x20 is above 0x1F and so opens no length. The octet is consumed and -1 returned, but the
    // parser has not failed: -1 alone does not mean that the decode is over.
    EXPECT_EQ(invalid.parseValueLength(bytes({0x20, 0x00})), -1);
    EXPECT_EQ(invalid.readRange().location, 1u);
    EXPECT_FALSE(invalid.failed());
}

TEST(PduParserTest, ALengthBeyondTheBytesLeftFailsTheDecode) {
    PduParser shortLength;
    // Five octets are announced and two are left. Here -1 comes with failed(), unlike the octet
    // above that opens no length.
    EXPECT_EQ(shortLength.parseValueLength(bytes({0x05, 'a', 'b'})), -1);
    EXPECT_TRUE(shortLength.failed());

    PduParser hugeQuote;
    EXPECT_EQ(hugeQuote.parseValueLength_Yang(bytes({0x1F, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})), -1);
    EXPECT_TRUE(hugeQuote.failed());

    PduParser endless;
    // The last octet still asks for another one. The 0 returned is also a valid number, so only
    // failed() tells the two apart.
    EXPECT_EQ(endless.parseUnsignedInt(bytes({0x81, 0x82, 0x83})), 0u);
    EXPECT_TRUE(endless.failed());
}

TEST(PduParserTest, Integers) {
    PduParser parser;
    // The first octet counts the octets of the number, which follow with the highest first.
    EXPECT_EQ(parser.parseLongInteger(bytes({0x03, 0x01, 0x02, 0x03})), 0x010203);
    PduParser tooLong;
    EXPECT_EQ(tooLong.parseLongInteger(bytes({0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9})), -1);
    // Only the length octet was consumed. The nine octets of the number are still ahead of the
    // cursor.
    EXPECT_EQ(tooLong.readRange().location, 1u);
    PduParser empty;
    EXPECT_EQ(empty.parseLongInteger(bytes({0x00})), 0);
    PduParser allOnes;
    // The result is wider than 32 bits. In a signed 32-bit value this would be -1, the mark of a
    // refused integer.
    EXPECT_EQ(allOnes.parseLongInteger(bytes({0x04, 0xFF, 0xFF, 0xFF, 0xFF})), 0xFFFFFFFFll);

    PduParser shortForm;
    // A set high bit marks the short form, with the value in the other seven bits: 0x8A is 10.
    // Below, the long form 0x02 0x03 0xE8 is 0x03E8, or 1000.
    EXPECT_EQ(shortForm.parseIntegerValue(bytes({0x8A})), 10);
    PduParser longForm;
    EXPECT_EQ(longForm.parseIntegerValue(bytes({0x02, 0x03, 0xE8})), 1000);
    PduParser cut;
    EXPECT_EQ(cut.parseLongInteger(bytes({0x04, 0x01})), -1);
    EXPECT_TRUE(cut.failed());
}

TEST(PduParserTest, Strings) {
    struct Case {
        Bytes pdu;
        int type;
        std::string expected;
        std::size_t consumed;
    };
    // A leading 0x7F or 0x22 is consumed but is not part of the text, so "abc" takes 5 octets with
    // the quote and the terminator. An empty string gives no value, though its terminator is still
    // read. In a token string the slash is dropped like other octets that are no token characters,
    // which turns "a/b" into "ab".
    const Case cases[] = {
        {bytes({0x7F}) + "abc" + bytes({0x00}), PduParser::TYPE_TEXT_STRING, "abc", 5},
        {bytes({0x00}), PduParser::TYPE_TEXT_STRING, "(nothing)", 1},
        {bytes({0x22}) + "<0001>" + bytes({0x00}), PduParser::TYPE_QUOTED_STRING, "<0001>", 8},
        {Bytes() + "a/b" + bytes({0x00}), PduParser::TYPE_TOKEN_STRING, "ab", 4},
        // Octets that are no text are dropped without ending the string.
        {Bytes() + "a" + bytes({0x01, 0x7F}) + "b" + bytes({0x00}), PduParser::TYPE_TEXT_STRING, "ab", 5},
    };
    for (const auto& c : cases) {
        PduParser parser;
        EXPECT_EQ(text(parser.parseWapStringType(c.pdu, c.type)), c.expected);
        EXPECT_EQ(parser.readRange().location, c.consumed);
    }

    PduParser unterminated;
    // Running out of bytes before the zero octet yields nothing, not the "abc" read so far.
    EXPECT_FALSE(unterminated.parseWapStringStringType(Bytes() + "abc", PduParser::TYPE_TEXT_STRING));
    EXPECT_TRUE(unterminated.failed());
    EXPECT_TRUE(PduParser::isText(0x80));
    EXPECT_FALSE(PduParser::isText(0x7F));
    EXPECT_FALSE(PduParser::isTokenCharacter('='));
}

TEST(PduParserTest, ContentTypes) {
    PduParser shortForm;
    // 0x9E without its high bit is 0x1E, a code that the parser looks up in its table of types.
    // Null may be passed for the parameters when the caller does not want them.
    EXPECT_EQ(text(shortForm.parseContentTypeDIC(bytes({0x9E}), nullptr)), "image/jpeg");
    PduParser beyondTable;
    EXPECT_EQ(text(beyondTable.parseContentTypeDIC(bytes({0xD3}), nullptr)), "*/*");
    PduParser textForm;
    EXPECT_EQ(text(textForm.parseContentTypeDIC(Bytes() + "audio/amr" + bytes({0x00}), nullptr)), "audio/amr");

    const Bytes related = bytes({0x1B, 0xB3, 0x8A}) + "<0000>" + bytes({0x00, 0x89}) + "application/smil" +
                          bytes({0x00});
    PduParser general;
    PduParser::ContentTypeParameters parameters;
    EXPECT_EQ(text(general.parseContentTypeStoreDict(related, &parameters)), "application/vnd.wap.multipart.related");
    EXPECT_EQ(text(parameters.start), "<0000>");
    EXPECT_EQ(text(parameters.type), "application/smil");
    // The length 0x1B (27) covers the rest of the input, and the cursor must end exactly there for
    // whatever follows to be read correctly.
    EXPECT_EQ(general.readRange().location, related.size());

    // The part family reads the start parameter but keeps it not.
    PduParser partFamily;
    PduParser::ContentTypeParameters partParameters;
    partFamily.parseContentTypeDIC(related, &partParameters);
    EXPECT_FALSE(partParameters.start);
    EXPECT_EQ(text(partParameters.type), "application/smil");

    PduParser corrupt;
    // 0x05 is neither a short code nor the start of a text, so no media type can be read within
    // the length.
    EXPECT_EQ(text(corrupt.parseContentTypeDIC(bytes({0x02, 0x05, 0x00}), nullptr)), "*/*");
    // A length shorter than the media type it announces.
    PduParser overrun;
    EXPECT_EQ(text(overrun.parseContentTypeDIC(bytes({0x01}) + "text/plain" + bytes({0x00}), nullptr)), "*/*");
}

TEST(PduParserTest, CharsetParameters) {
    struct Case {
        Bytes value;
        int charset;
    };
    // Charset names are matched by case: "utf-8" gives 106, while "UTF-8" is not recognised and
    // gives 0. As numbers, 0xEA without its high bit is 106, and the long form 0x07EA is 2026.
    const Case cases[] = {
        {Bytes() + "utf-8" + bytes({0x00}), 106},
        {Bytes() + "UTF-8" + bytes({0x00}), 0},
        {bytes({0xEA}), 106},
        {bytes({0x02, 0x07, 0xEA}), 2026},
    };
    for (const auto& c : cases) {
        const Bytes type = bytes({0x83, 0x81}) + c.value;
        // The length fits in one octet because the longest type here is 8 octets. From 31 on it
        // would need the 0x1F form.
        const Bytes pdu = bytes({static_cast<int>(type.size())}) + type;
        PduParser parser;
        PduParser::ContentTypeParameters parameters;
        EXPECT_EQ(text(parser.parseContentTypeDIC(pdu, &parameters)), "text/plain");
        EXPECT_EQ(parameters.charset, c.charset);
        EXPECT_EQ(parser.readRange().location, pdu.size());
    }
}

TEST(PduParserTest, EncodedStringValues) {
    PduParser longForm;
    // The length 10 covers the charset octet, eight digits and the terminator. 0xEA without its
    // high bit is 106.
    auto value = longForm.parseEncodedStringValue(bytes({0x0A, 0xEA}) + "12345678" + bytes({0x00}));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getCharacterSet(), 106);
    EXPECT_EQ(text(value->getTextString()), "12345678");

    PduParser plain;
    // A value that starts with text has neither length nor charset, and 106 is assumed.
    value = plain.parseEncodedStringValue(Bytes() + "hello" + bytes({0x00}));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getCharacterSet(), 106);
    EXPECT_EQ(value->getString(), "hello");

    // The long form of a charset above 127 is not read as such: its count
    // octet becomes the charset and the rest starts the text.
    PduParser bigFive;
    value = bigFive.parseEncodedStringValue(bytes({0x05, 0x02, 0x07, 0xEA}) + "ab" + bytes({0x00}));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getCharacterSet(), 2);
    // 0x07 is no text octet and is dropped, while 0xEA counts as text and is kept.
    EXPECT_EQ(value->getTextString(), bytes({0xEA, 'a', 'b'}));
}

TEST(PduParserTest, SkipsAreBounded) {
    PduParser parser;
    const Bytes pdu = bytes({1, 2, 3});
    EXPECT_EQ(parser.skipWapValueLen(pdu, 2), 2);
    // One octet is left and two are asked for. Nothing is skipped in part: the call returns -1 and
    // the parser fails.
    EXPECT_EQ(parser.skipWapValueLen(pdu, 2), -1);
    EXPECT_TRUE(parser.failed());
    // The failure lasts. The third octet had not been read before the failed skip, yet the parser
    // hands it out no more.
    EXPECT_EQ(parser.extractByteValue(pdu), -1);

    PduParser header;
    // A skip that ends exactly at the end of the input is within bounds and no failure.
    EXPECT_EQ(header.skipWapValueLength_Yang(pdu, 3), 3);
    EXPECT_FALSE(header.failed());
}

}  // namespace
