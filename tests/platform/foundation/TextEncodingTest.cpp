/*
 * Checks how bytes in a named, detected or unknown charset become UTF-8 text. Decoding by name
 * gives the whole text or nothing, and the faster paths for UTF-8 and Latin-1 are held against
 * ICU's converters. Detection reports the charset it used, while the unlabelled readers only give
 * the text. The Chinese samples are made with ICU directly or with the class's own encoder, then
 * cut or passed on whole to be read back.
 */
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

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
        // The view takes its length from the terminating zero, so no case here may contain a zero
        // byte.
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
    // The "a" alone is valid, but the character after it lacks its third byte, and one fault
    // refuses the whole text.
    EXPECT_EQ(TextEncoding::decode(std::string_view("a\xE4\xB8"), TextEncoding::kUtf8), std::nullopt);
    EXPECT_EQ(TextEncoding::decode(std::string_view("\xFF\xFF"), "Shift_JIS"), std::nullopt);
}

// UTF-8 and ISO Latin-1 are read without ICU; an alias that ICU alone knows
// takes ICU's converter, which must agree, the invalid cases included.
TEST(TextEncodingTest, Utf8AndLatin1ReadAsIcuReadsThem) {
    // Exactly 16 bytes, two words of eight, so what follows it in a case is met after a run of
    // plain ASCII.
    const std::string longAscii = "sixteen ascii by";
    // The invalid cases are a cut character, a byte that UTF-8 never uses, a surrogate (ED A0 80
    // is U+D800), an overlong slash (C0 AF), a number past the last code point (F4 90 80 80 is
    // U+110000) and a continuation byte with no start.
    for (const std::string& bytes : {std::string("plain"), longAscii + "tes", std::string("\xEF\xBB\xBF" "bom"),
                                     std::string("a\0b", 3), std::string("\xF0\x9F\x98\x80 \xEF\xBF\xBF"),
                                     longAscii + "\xE4\xB8\xAD" + longAscii, longAscii + "\xE4\xB8",
                                     longAscii + "\xFF" + longAscii, std::string("\xED\xA0\x80"),
                                     std::string("\xC0\xAF"), std::string("\xF4\x90\x80\x80"),
                                     std::string("\x80"), std::string()}) {
        EXPECT_EQ(TextEncoding::decode(bytes, TextEncoding::kUtf8), TextEncoding::decode(bytes, "ibm-1208")) << bytes;
        EXPECT_EQ(TextEncoding::decode(bytes, "utf8"), TextEncoding::decode(bytes, "ibm-1208")) << bytes;
    }
    // The comparisons above would also hold if both sides accepted a cut character, so the refusal
    // is checked by itself.
    EXPECT_EQ(TextEncoding::decode(longAscii + "\xE4\xB8", TextEncoding::kUtf8), std::nullopt);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    // Makes sure there is a text to compare with; two empty results would be equal as well.
    ASSERT_TRUE(TextEncoding::decode(everyByte, "IBM819"));
    EXPECT_EQ(TextEncoding::decode(everyByte, TextEncoding::kIsoLatin1), TextEncoding::decode(everyByte, "IBM819"));
    EXPECT_EQ(TextEncoding::decode(everyByte, "latin1"), TextEncoding::decode(everyByte, "IBM819"));
}

// ASCII is copied a word at a time: a high byte at any place of a word, and
// runs that end short of a word, must still be widened where they stand.
TEST(TextEncodingTest, Latin1IsWidenedWhereverTheHighBytesStand) {
    // 31 characters, three words of eight and seven left over, so the moving high byte visits each
    // place of a word and of the short rest.
    const std::string ascii = "0123456789abcdefghijklmnopqrstu";
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string bytes = ascii;
        bytes[at] = '\xE9';
        std::string expected = ascii.substr(0, at) + "\u00E9" + ascii.substr(at + 1);
        EXPECT_EQ(TextEncoding::fromLatin1(bytes), expected) << at;
        // 0x80 and 0xFF are the lowest and highest bytes that need widening, and here they follow
        // the odd-length run directly.
        EXPECT_EQ(TextEncoding::fromLatin1(bytes + "\xFF\x80"), expected + "\u00FF\u0080") << at;
    }
    EXPECT_EQ(TextEncoding::fromLatin1(""), "");
}

TEST(TextEncodingTest, Utf8CarriedAsLatin1ComesBack) {
    std::string name = "文件 1.txt";
    std::string carried = TextEncoding::fromLatin1(name);
    // The two ideographs are six bytes, all of them high, and each widens to two; the six ASCII
    // characters stay single, which makes 18.
    EXPECT_EQ(carried.size(), 2 * 6 + 6);
    // Read plainly, each original byte shows as a character of its own: E6 96 87 comes out as æ,
    // U+0096 and U+0087. Turning each character back into one byte restores the name.
    EXPECT_EQ(TextEncoding::decode(carried, TextEncoding::kUtf8), "æ\u0096\u0087ä»¶ 1.txt");
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8(carried), name);
}

TEST(TextEncodingTest, Latin1TextThatIsNotUtf8GivesNothing) {
    // é fits into one byte, but E9 with nothing after it is not UTF-8. The ideograph below fails
    // earlier, since U+4E2D does not fit into a byte at all.
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8("café"), std::nullopt);
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8("中"), std::nullopt);
    EXPECT_EQ(TextEncoding::latin1TextAsUtf8("plain"), "plain");
}

namespace {

// The bytes of UTF-8 text in another charset, by ICU's converter.
std::string encoded(std::string_view utf8, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    // Room to spare: GB18030 needs at most four bytes for a whole character, and this gives four
    // for each byte of UTF-8.
    std::string bytes(utf8.size() * 4, '\0');
    int32_t length = ucnv_convert(charset, "UTF-8", bytes.data(), static_cast<int32_t>(bytes.size()), utf8.data(),
                                  static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // Drops the zero bytes left over behind the converted text, which would otherwise count as
    // part of the sample.
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

constexpr std::string_view kChineseText =
    "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。床前明月光，疑是地上霜。举头望明月，低头思故乡。"
    "白日依山尽，黄河入海流。欲穷千里目，更上一层楼。这是一份用于测试字符集识别的中文文本文件。\n";

}  // namespace

TEST(TextEncodingTest, DetectsTheCharsetOfChineseText) {
    // "€" and "㐀" lie outside GBK: GB18030 writes them in two and four bytes.
    std::string beyondGbk = std::string(kChineseText) + "价格：€10，罕见字：㐀。\n";
    struct Case {
        std::string bytes;
        const char* detected;
        std::string text;
    };
    // Bytes written as GBK are expected to be named GB18030, which reads two-byte GBK characters
    // the same way and also covers those outside GBK.
    for (const Case& c : {Case{encoded(kChineseText, "GBK"), TextEncoding::kGb18030, std::string(kChineseText)},
                          Case{encoded(beyondGbk, "GB18030"), TextEncoding::kGb18030, beyondGbk},
                          Case{std::string(kChineseText), TextEncoding::kUtf8, std::string(kChineseText)}}) {
        std::vector<std::string> charsets = TextEncoding::detectCharsets(c.bytes);
        // Guards front(), which must not be called on an empty list.
        ASSERT_FALSE(charsets.empty());
        EXPECT_EQ(charsets.front(), c.detected);
        std::string used;
        EXPECT_EQ(TextEncoding::decodeDetectingCharset(c.bytes, &used), c.text);
        EXPECT_EQ(used, c.detected);
    }
}

TEST(TextEncodingTest, ChineseCharsetsReadEachOthersBytesAsFarAsTheyShare) {
    std::string gbk = encoded(kChineseText, "GBK");
    EXPECT_EQ(TextEncoding::decode(gbk, TextEncoding::kGb18030), kChineseText);
    EXPECT_EQ(TextEncoding::decode(gbk, TextEncoding::kGbk), kChineseText);
    // UTF-8 must refuse these bytes, otherwise GBK text could pass for it and come out garbled.
    EXPECT_EQ(TextEncoding::decode(gbk, TextEncoding::kUtf8), std::nullopt);
    // A four-byte GB18030 sequence has no meaning in GBK.
    EXPECT_EQ(TextEncoding::decode(encoded("㐀", "GB18030"), TextEncoding::kGbk), std::nullopt);
}

TEST(TextEncodingTest, DetectionOfEmptyOrPlainText) {
    std::string used;
    EXPECT_EQ(TextEncoding::decodeDetectingCharset("", &used), "");
    // Empty input gives a detector nothing to go on, yet it still succeeds and names UTF-8.
    EXPECT_EQ(used, TextEncoding::kUtf8);
    EXPECT_EQ(TextEncoding::decodeDetectingCharset("plain ASCII text, nothing more.\n"),
              "plain ASCII text, nothing more.\n");
}

// Text with no charset reads as UTF-8 when it fits, else as Chinese: short
// GB18030 text that the detector alone would take for UTF-16 included.
TEST(TextEncodingTest, UnlabelledTextIsUtf8ElseChinese) {
    const std::string shortChinese = "云端文档：中文内容";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The UTF-8 mark EF BB BF is dropped from the text. The last ideograph of the "gb18030" case,
    // U+20000, lies outside GBK and takes four bytes, so that case mixes two-byte and four-byte
    // characters.
    for (const Case& c : {Case{"ascii", "plain\n", "plain\n"},
                          Case{"utf-8", shortChinese, shortChinese},
                          Case{"utf-8 marked", "\xEF\xBB\xBF" + shortChinese, shortChinese},
                          Case{"gbk", encoded(shortChinese, "GBK"), shortChinese},
                          Case{"gb18030", encoded(shortChinese + "𠀀", "GB18030"), shortChinese + "𠀀"},
                          Case{"gbk long", encoded(kChineseText, "GBK"), std::string(kChineseText)},
                          Case{"empty", "", ""}}) {
        EXPECT_EQ(TextEncoding::decodeUnlabelledText(c.bytes), c.text) << c.name;
    }
}

// A long document cut after any byte loses the character split at the end,
// not its encoding: a cut UTF-8 or GB18030 text never reads as another charset.
TEST(TextEncodingTest, TextCutAfterAnyByteKeepsItsEncoding) {
    std::string text;
    // Each round is nine characters of three bytes and one of four in UTF-8, 31 bytes; in GB18030
    // it is nine of two and one of four, 22 bytes. The whole text is thus 1550 or 1100 bytes.
    for (int i = 0; i < 50; ++i) text += "云端文档𠀀中文内容，";
    for (const char* charset : {"UTF-8", "GB18030"}) {
        const std::string bytes = *TextEncoding::encode(text, charset);
        // The longest run of whole characters that fits into `length` bytes.
        const auto wholeCharacters = [&](std::size_t length) {
            std::string fitting;
            for (std::size_t end = 1; end <= text.size(); ++end) {
                // Skips ends that fall inside a UTF-8 character, whose following bytes all have
                // the form 10xxxxxx, so that only whole characters are encoded.
                if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
                // Longer prefixes never encode to fewer bytes, so the first one that is too long
                // ends the search.
                if (TextEncoding::encode(text.substr(0, end), charset)->size() > length) break;
                fitting = text.substr(0, end);
            }
            return fitting;
        };
        // Twelve bytes back reaches into the last four-byte character of the GB18030 text, which
        // fills bytes 1086 to 1089: a cut after 1088 keeps half of it. A cut after 1099 splits
        // only the final comma, and the text expected then is the first 1098 bytes.
        for (std::size_t length = bytes.size() - 12; length <= bytes.size(); ++length) {
            EXPECT_EQ(TextEncoding::decodeUnlabelledLeadingText(std::string_view(bytes).substr(0, length)),
                      wholeCharacters(length))
                << charset << " cut after " << length;
        }
    }
}
