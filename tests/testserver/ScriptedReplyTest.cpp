/*
 * Checks which reply a Range header value leads to, by joining the bytes of the reply's steps and
 * comparing them with the full HTTP text.
 */
#include <gtest/gtest.h>

#include "testserver/ScriptedReply.h"

using namespace velora::testserver;

namespace {

std::string sentBytes(const ScriptedReply& reply) {
    std::string bytes;
    for (const auto& step : reply.steps()) bytes += step.bytes;
    return bytes;
}

}  // namespace

TEST(ScriptedReplyTest, AnswersRangesLikeAServerThatHonoursThem) {
    const std::string content = "0123456789";
    const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789";
    struct Case {
        std::string range;
        std::string bytes;
    };
    // Both ends are inclusive, so 2-4 gives 3 bytes. An end past the content is cut to the last
    // byte: 8-20 becomes 8-9. A start equal to the length gives 416. A reversed, suffix,
    // unreadable or non-byte range is ignored and brings the whole content.
    for (const Case& expected : std::vector<Case>{
             {"", whole},
             {"bytes=4-", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n456789"},
             {"bytes=2-4", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2-4/10\r\nContent-Length: 3\r\n\r\n234"},
             {"bytes=8-20", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 8-9/10\r\nContent-Length: 2\r\n\r\n89"},
             {"bytes=10-", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */10\r\nContent-Length: 0\r\n\r\n"},
             {"bytes=5-2", whole},
             {"bytes=-3", whole},
             {"bytes=x-", whole},
             {"items=0-1", whole},
         }) {
        EXPECT_EQ(sentBytes(ScriptedReply::forRange(expected.range, content)), expected.bytes) << expected.range;
    }
}
