#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/TextDecoder.h"
#include "platform/foundation/TextEncoding.h"

using namespace velora::platform;

namespace {

// The text of `bytes` fed in pieces of `pieceSize`; nothing when a piece fails.
std::optional<std::string> decodeInPieces(std::string_view bytes, const char* charset, std::size_t pieceSize) {
    auto decoder = TextDecoder::forCharset(charset);
    if (!decoder) return std::nullopt;
    std::string text;
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += pieceSize) {
        const bool last = at + pieceSize >= bytes.size();
        if (!decoder->decode(bytes.substr(at, pieceSize), last, text)) return std::nullopt;
        if (last) break;
    }
    return text;
}

}  // namespace

// Whatever the pieces, the text is what the whole bytes give, and bytes that
// are not text in the charset fail, also when the fault is a character the
// last piece leaves unfinished.
TEST(TextDecoderTest, PiecesReadAsTheWholeBytesRead) {
    std::string manyCharacters;
    for (int i = 0; i < 20000; ++i) manyCharacters += "\xF0\x9F\x98\x80\xE4\xB8\xAD";
    struct Case {
        std::string bytes;
        const char* charset;
    } cases[] = {
        {"caf\xE9 \xD6\xD0", TextEncoding::kIsoLatin1},
        {"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 end", TextEncoding::kUtf8},
        {manyCharacters, TextEncoding::kUtf8},
        {"\xD6\xD0\xCE\xC4 \x81\x30\x81\x30", TextEncoding::kGb18030},
        {"\xE4\xB8", TextEncoding::kUtf8},
        {"ok \xC0\xAF", TextEncoding::kUtf8},
        {"\xD6", TextEncoding::kGbk},
    };
    for (const Case& c : cases) {
        for (std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}, c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.charset) + " in pieces of " + std::to_string(pieceSize));
            EXPECT_EQ(decodeInPieces(c.bytes, c.charset, pieceSize), TextEncoding::decode(c.bytes, c.charset));
        }
    }
    EXPECT_EQ(TextDecoder::forCharset("x-no-such-charset"), nullptr);
    EXPECT_EQ(TextDecoder::forCharset(""), nullptr);
}
