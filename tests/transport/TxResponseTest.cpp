/*
 * Checks how a reply is taken apart: its content type and text encoding, its announced length, and
 * a gzip body inflated either on arrival or when read. A reply is reset, its head is taken and its
 * encoding read, and then each piece of body goes through receive and keep. With inflation on
 * arrival, finishInflating must follow the last piece, because that is where a cut stream shows.
 * The count of bytes read refers to the bytes as received.
 */
#include "transport/TxResponse.h"

#include <gtest/gtest.h>

#include "transport/TxDataCompressor.h"

using namespace velora::transport;

namespace {

// A new reply whose head (status line and fields) has just been read.
void begin(TxResponse& response, const std::string& head, bool acceptsGzip = true) {
    // The given head ends with the line break of its last field, so one more makes the blank line
    // that ends an HTTP head.
    auto message = HTTPMessage::makeEmptyResponse();
    message->appendResponseBytes(head + "\r\n");
    response.reset(false, acceptsGzip);
    response.readEncoding(response.takeHead(*message));
}

// Returns void because ASSERT needs that. A failed ASSERT leaves this helper only, and the calling
// test goes on. The optional carries any bytes inflated by receive on to keep.
void receive(TxResponse& response, const Bytes& bytes) {
    std::optional<Bytes> inflated;
    ASSERT_EQ(response.receive(bytes.data(), bytes.size(), inflated), nullptr);
    ASSERT_EQ(response.keep(bytes.data(), bytes.size(), inflated), nullptr);
}

Bytes gzip(const std::string& text) { return *TxDataCompressor::compressData(Bytes(text.begin(), text.end())); }

}  // namespace

TEST(TxResponseTest, AContentTypeGivesTheMimeTypeAndTheEncodingItNames) {
    struct Case {
        const char* contentType;
        const char* mimeType;
        std::uint32_t encoding;
    } cases[] = {{"text/xml; charset=UTF-8", "text/xml", TxResponse::kUTF8StringEncoding},
                 {" text/xml ", "text/xml", 99},
                 {"text/html;charset=\"gbk\"", "text/html", 0x80000421},
                 {"text/html; charset=x-gbk", "text/html", 0x80000421},
                 {"text/html; charset=latin1", "text/html", TxResponse::kISOLatin1StringEncoding},
                 {"text/html; charset=cp1252", "text/html", 12},
                 {"text/html; charset=Shift_JIS", "text/html", 8},
                 {"text/html; charset=big5", "text/html", 0x80000A03},
                 {"text/plain; charset=klingon", "text/plain", 99},
                 // Found by fuzzing: "İ" grows when lower-cased, which once moved the charset out of the text.
                 {"text/plain; İİİİ charset=utf-8", "text/plain", TxResponse::kUTF8StringEncoding},
                 {"text/plain; \xff\xfe\xfd charset=", "text/plain", 99}};
    for (const auto& c : cases) {
        std::string mimeType;
        // A marker that no expected encoding uses: if it is still 99 afterwards, the parser left
        // the value alone, as it does for a missing, empty or unknown charset.
        std::uint32_t encoding = 99;
        TxResponse::parseMimeType(&mimeType, &encoding, std::string(c.contentType));
        EXPECT_EQ(mimeType, c.mimeType) << c.contentType;
        EXPECT_EQ(encoding, c.encoding) << c.contentType;
    }
}

TEST(TxResponseTest, TheTextIsReadInTheNamedEncodingOrTheDefaultOne) {
    // In Latin-1 the single byte 0xe9 is "é". The same letter takes the two bytes 0xc3 0xa9 in
    // UTF-8, which is why the other body counts 5 bytes for 4 characters.
    const Bytes latin1{'c', 'a', 'f', 0xe9};
    TxResponse named;
    begin(named, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n");
    receive(named, Bytes{'c', 'a', 'f', 0xc3, 0xa9});
    EXPECT_EQ(named.string(), "café");
    EXPECT_EQ(named.bytesRead(), 5u);

    TxResponse unnamed;
    begin(unnamed, "HTTP/1.1 200 OK\r\n");
    receive(unnamed, latin1);
    // With no content type in the head, the default encoding applies, and the text still comes out
    // as UTF-8.
    EXPECT_EQ(unnamed.encoding(), TxResponse::kISOLatin1StringEncoding);
    EXPECT_EQ(unnamed.string(), "café");
}

TEST(TxResponseTest, AGzipBodyIsInflatedWhenReadOrAsItArrives) {
    for (bool wait : {true, false}) {
        TxResponse response;
        response.setShouldWaitToInflate(wait);
        begin(response, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n");
        EXPECT_EQ(response.inflatesAsReceived(), !wait);
        Bytes packed = gzip("inflated");
        // The fixed part of a gzip header is 10 bytes long, so the first piece carries no text yet
        // and the inflater has to keep its state between pieces.
        receive(response, Bytes(packed.begin(), packed.begin() + 10));
        receive(response, Bytes(packed.begin() + 10, packed.end()));
        // Called in both modes; when inflation waits for the read, it must simply report no error.
        EXPECT_EQ(response.finishInflating(), nullptr);
        EXPECT_EQ(response.data(), Bytes({'i', 'n', 'f', 'l', 'a', 't', 'e', 'd'})) << wait;
        EXPECT_EQ(response.bytesRead(), packed.size()) << "the bytes received count, not the inflated ones";
    }
}

TEST(TxResponseTest, AGzipBodyTheRequestDidNotAskForIsTheBodyAsItCame) {
    TxResponse response;
    // The last argument says that gzip was not asked for, so the header is not acted on and the
    // body stays packed.
    begin(response, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", false);
    EXPECT_FALSE(response.isCompressed());
    Bytes packed = gzip("as it came");
    receive(response, packed);
    EXPECT_EQ(response.data(), packed);
}

TEST(TxResponseTest, AGzipStreamCutShortFailsAtItsEnd) {
    TxResponse response;
    response.setShouldWaitToInflate(false);
    begin(response, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n");
    Bytes packed = gzip("inflated text");
    // The last 8 bytes of a gzip stream hold its checksum and length. Without them the text itself
    // is complete and receive succeeds, so the cut is noticed only at the end.
    receive(response, Bytes(packed.begin(), packed.end() - 8));
    EXPECT_NE(response.finishInflating(), nullptr);
}

TEST(TxResponseTest, TheAnnouncedLengthIsReadAsDecimalDigitsOnly) {
    // Spaces around the number are dropped, and "010" is 10, not octal 8. A repeated value such as
    // "5, 5" counts once, while "5, 7" contradicts itself and gives none. Twenty nines exceed the
    // 64-bit limit of 18446744073709551615 and give none instead of wrapping round.
    struct Case {
        const char* value;
        std::optional<std::uint64_t> length;
    } cases[] = {{" 42 ", 42},           {"010", 10},           {"0x10", std::nullopt}, {"many", std::nullopt},
                 {"5x", std::nullopt},   {"-1", std::nullopt},  {"+5", std::nullopt},   {"5, 7", std::nullopt},
                 {"5, 5", 5},            {"", std::nullopt},    {"99999999999999999999", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(TxResponse::announcedLength(Dict::make({{"content-length", Value(c.value)}})), c.length) << c.value;
    }
    EXPECT_EQ(TxResponse::announcedLength(Dict::make()), std::nullopt);
}
