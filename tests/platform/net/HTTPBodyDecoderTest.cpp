#include "platform/net/HTTPBodyDecoder.h"

#include <gtest/gtest.h>

using namespace velora::platform::net;

namespace {

using Framing = HTTPBodyDecoder::Framing;

// Feeds `wire` split at `split` and answers the payload.
std::string decodeSplit(HTTPBodyDecoder& decoder, const std::string& wire, std::size_t split) {
    std::string out;
    std::size_t used = decoder.decode(std::string_view(wire).substr(0, split), out);
    used += decoder.decode(std::string_view(wire).substr(used), out);
    return out;
}

}  // namespace

TEST(HTTPBodyDecoderTest, ChunkedBodyDecodesWhereverThePiecesSplit) {
    const std::string wire = "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nTrailer: x\r\n\r\nNEXT";
    for (std::size_t split = 0; split <= wire.size(); ++split) {
        HTTPBodyDecoder decoder(Framing::Chunked);
        std::string out;
        std::size_t used = decoder.decode(std::string_view(wire).substr(0, split), out);
        if (used == split) used += decoder.decode(std::string_view(wire).substr(split), out);
        EXPECT_EQ(out, "hello, world") << "split at " << split;
        EXPECT_TRUE(decoder.isDone());
        EXPECT_EQ(wire.substr(used), "NEXT") << "split at " << split;
        EXPECT_TRUE(decoder.leavesConnectionUsable());
    }
}

TEST(HTTPBodyDecoderTest, LengthFramingStopsAtTheLengthAndLeavesTheRest) {
    HTTPBodyDecoder decoder(Framing::Length, 4);
    EXPECT_EQ(decodeSplit(decoder, "abcdEXTRA", 2), "abcd");
    EXPECT_TRUE(decoder.isDone());
}

TEST(HTTPBodyDecoderTest, ConnectionCloseEndsOnlyCloseDelimitedBodies) {
    struct Case {
        Framing framing;
        bool failed;
    } cases[] = {{Framing::UntilClose, false}, {Framing::Length, true}, {Framing::Chunked, true}};
    for (const auto& c : cases) {
        HTTPBodyDecoder decoder(c.framing, 100);
        std::string out;
        decoder.decode("partial", out);
        decoder.connectionClosed();
        EXPECT_TRUE(decoder.isDone());
        EXPECT_EQ(decoder.failed(), c.failed);
        EXPECT_FALSE(decoder.leavesConnectionUsable());
    }
}

TEST(HTTPBodyDecoderTest, MalformedChunkSizeFails) {
    HTTPBodyDecoder decoder(Framing::Chunked);
    std::string out;
    decoder.decode("zz\r\nabc", out);
    EXPECT_TRUE(decoder.failed());
}
