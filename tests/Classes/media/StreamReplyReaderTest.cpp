/*
 * Checks the length that StreamReplyReader reads from a reply's head and the audio it lets through
 * afterwards. The head goes to readHead first, together with the seek offset. The body then goes
 * to readBody in pieces, and since that call takes no offset, the same reader has to carry what is
 * left to skip from one piece to the next.
 */
#include "Classes/media/StreamReplyReader.h"

#include <gtest/gtest.h>

#include <string>

using velora::app::StreamReplyReader;
using velora::platform::net::HTTPMessage;

namespace {

velora::platform::net::HTTPMessageRef replyWithHead(const std::string& head) {
    auto reply = HTTPMessage::makeEmptyResponse();
    // The blank line that ends the head is added here, so callers pass the status line and fields
    // without a final line break.
    reply->appendResponseBytes(head + "\r\n\r\n");
    return reply;
}

// The audio of `body` read in pieces of `piece` bytes.
std::string readInPieces(StreamReplyReader& reader, const HTTPMessage& reply, const std::string& body,
                         std::size_t piece) {
    std::string audio;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        const auto result = reader.readBody(reply, {reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
        audio.append(result.audio.begin(), result.audio.end());
    }
    return audio;
}

struct LengthCase {
    const char* field;
    std::int64_t length;
};

class DeclaredLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DeclaredLength, IsAPlainDecimalThatFitsOrUnknown) {
    StreamReplyReader reader;
    const auto reply = replyWithHead(std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + GetParam().field);
    EXPECT_EQ(reader.readHead(reply.get(), 0), GetParam().length);
}

// The largest 64-bit signed value still fits; one more overflows and reads as 0, which is also
// what a declared length of zero gives.
INSTANTIATE_TEST_SUITE_P(Fields, DeclaredLength,
                         ::testing::Values(LengthCase{"1234", 1234}, LengthCase{"0", 0}, LengthCase{"+12", 0},
                                           LengthCase{"-12", 0}, LengthCase{"12 bytes", 0}, LengthCase{"0x10", 0},
                                           LengthCase{"9223372036854775807", 9223372036854775807},
                                           LengthCase{"9223372036854775808", 0}));

TEST(StreamReplyReader, UnknownWithoutAReply) {
    StreamReplyReader reader;
    EXPECT_EQ(reader.readHead(nullptr, 64), 0);
}

struct SkipCase {
    const char* statusLine;
    std::int64_t seekByteOffset;
    std::size_t piece;
    std::size_t skipped;
};

class RangeSkipping : public ::testing::TestWithParam<SkipCase> {};

TEST_P(RangeSkipping, SkipsToTheOffsetOnlyWhenTheWholeBodyCame) {
    const SkipCase& row = GetParam();
    std::string body;
    // Each byte equals its index, so a skip that is off by one changes the content as well as the
    // length.
    for (int i = 0; i < 100; ++i) body += static_cast<char>(i);
    StreamReplyReader reader;
    const auto reply = replyWithHead(row.statusLine);
    reader.readHead(reply.get(), row.seekByteOffset);
    EXPECT_EQ(readInPieces(reader, *reply, body, row.piece), body.substr(row.skipped));
}

// Offset 30 in pieces of 7 drops four whole pieces and 2 bytes of the fifth. Offset 250 outruns
// the 100 bytes and leaves no audio. A 206 body already starts at the offset, so nothing is
// dropped.
INSTANTIATE_TEST_SUITE_P(Replies, RangeSkipping,
                         ::testing::Values(SkipCase{"HTTP/1.1 200 OK", 30, 100, 30},
                                           SkipCase{"HTTP/1.1 200 OK", 30, 7, 30},
                                           SkipCase{"HTTP/1.1 200 OK", 250, 16, 100},
                                           SkipCase{"HTTP/1.1 206 Partial Content", 30, 7, 0},
                                           SkipCase{"HTTP/1.1 200 OK", 0, 7, 0}));

}  // namespace
