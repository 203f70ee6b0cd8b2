/*
 * Plays HTTP replies through the response parser and checks its end state, status, body, problem
 * text and field count. parse() drives one parser from the first byte to the connection's close
 * and condenses the result into an Outcome, which the tests compare or inspect. The kReplies list
 * serves three tests: one compares outcomes across piece sizes, and two pick entries by position
 * to check bodies and failure messages. The last test builds a head close to the size limit.
 */
#include "platform/net/HTTPResponseParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora::platform::net;

namespace {

using State = HTTPResponseParser::State;

struct Outcome {
    State state;
    int status = 0;
    std::string body;
    std::string problem;
    std::size_t fields = 0;

    // Defaulted, so a member added to Outcome takes part in the comparison of whole and piecewise
    // parsing without further work.
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << "state " << static_cast<int>(outcome.state) << ", status " << outcome.status << ", body \""
               << outcome.body << "\", problem \"" << outcome.problem << "\", " << outcome.fields << " fields";
}

// Feeds `wire` in pieces of `piece` bytes (all at once for 0), then the close.
Outcome parse(const std::string& wire, std::size_t piece, const std::string& method = "GET") {
    HTTPResponseParser parser(method);
    std::string body;
    const std::size_t step = piece == 0 ? std::max<std::size_t>(wire.size(), 1) : piece;
    // Feeding stops early on failure alone; a finished parser still gets the remaining bytes.
    // substr() shortens the last piece, so 10 bytes in steps of 3 go in as 3, 3, 3 and 1.
    for (std::size_t at = 0; at < wire.size() && parser.state() != State::Failed; at += step) {
        parser.consume(std::string_view(wire).substr(at, step), body);
    }
    // The close settles replies whose end depends on it: "to the end" has no stated length and
    // becomes Done here, while "short" with Content-Length 10 fails here because 5 bytes are still
    // owed. It is also reported after an earlier failure, whose problem text must survive it.
    parser.connectionClosed();
    // Dereferenced for failed replies too, so response() has to be non-null even when the status
    // line was refused.
    const auto& response = *parser.response();
    return {parser.state(), response.statusCode(), body, parser.problem(), response.copyAllHeaderFields()->size()};
}

// Every reply shape the suites play, well-formed or not.
const std::vector<std::string> kReplies = {
    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n1\r\ne\r\n0\r\n\r\n",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3;ext=1\r\nabc\r\n0\r\nTrailer: x\r\n\r\n",
    "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end",
    "HTTP/1.0 200 OK\nContent-Length: 2\n\nok",
    // A head ending in a bare "\n\n" before a chunked body that holds "\r\n\r\n".
    "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\r\nab\r\n0\r\n\r\n",
    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n",
    "HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: bigchunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
    "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n",
    "HTTP/9.9 200 OK\r\n\r\n",
    "HTTP/1.1 200abc\r\n\r\n",
    "ICY 200 OK\r\n\r\nstream",
    "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello",
    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nhello",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x5\r\nabcde\r\n0\r\n\r\n",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000000000005\r\nabcde\r\n0\r\n\r\n",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcdeXY\r\n0\r\n\r\n",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(5000, 'a') + "\r\n",
    "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort",
};

}  // namespace

TEST(HTTPResponseParserTest, EveryReplyGivesTheSameOutcomeWholeOrByteByByte) {
    for (const std::string& reply : kReplies) {
        const Outcome whole = parse(reply, 0);
        // One-byte pieces put a boundary inside each line break and number. Since Outcome holds
        // body and problem, the bytes delivered before a failure and its message may not depend on
        // the slicing either.
        for (std::size_t piece : {1, 2, 3, 7}) EXPECT_EQ(parse(reply, piece), whole) << reply << " in pieces of " << piece;
    }
}

TEST(HTTPResponseParserTest, WellFormedRepliesYieldTheirBodies) {
    // Positions 0 to 9 of kReplies are the ones that parse, so a reply inserted in the middle of
    // that list would shift these indexes. Three cases end without a body whatever their heads
    // announce: 204 after a skipped 100 head, 304 with Content-Length 99, and the reply to HEAD.
    // Repeated equal lengths, "3, 3", count as one.
    struct Case {
        std::string reply;
        std::string method;
        int status;
        std::string body;
    } cases[] = {
        {kReplies[0], "GET", 200, "hello"},
        {kReplies[1], "GET", 200, "abcde"},
        {kReplies[2], "GET", 200, "abc"},
        {kReplies[3], "GET", 200, "to the end"},
        {kReplies[4], "GET", 200, "ok"},
        {kReplies[5], "GET", 200, "ab"},
        {kReplies[6], "GET", 204, ""},
        {kReplies[7], "GET", 304, ""},
        // Only a last coding of exactly "chunked" frames the body by chunks.
        {kReplies[8], "GET", 200, "5\r\nabcde\r\n0\r\n\r\n"},
        {kReplies[9], "GET", 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "HEAD", 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc", "GET", 200, "abc"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = parse(c.reply, 0, c.method);
        EXPECT_EQ(outcome.state, State::Done) << c.reply << ": " << outcome.problem;
        EXPECT_EQ(outcome.status, c.status) << c.reply;
        EXPECT_EQ(outcome.body, c.body) << c.reply;
    }
}

TEST(HTTPResponseParserTest, MalformedRepliesFailSayingWhatIsWrong) {
    // The chunk size 100000000000000005 does not fit 64 bits, but its low 64 bits are 5, exactly
    // the size of the data that follows, so a parser that let the value wrap would accept it. The
    // 5000 letters 'a' are themselves hexadecimal digits; the line-length limit is what refuses
    // them.
    struct Case {
        std::string reply;
        const char* problem;
    } cases[] = {
        {kReplies[10], "The reply does not start with an HTTP/1 status line."},
        {kReplies[11], "The reply's status code is not three digits."},
        {kReplies[12], "The reply does not start with an HTTP/1 status line."},
        {kReplies[13], "The reply's Content-Length is not one decimal number."},
        {kReplies[14], "The reply's Content-Length is not one decimal number."},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "The reply's Content-Length is not one decimal number."},
        {"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", "The reply's Content-Length is not one decimal number."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
         "The reply's Content-Length is not one decimal number."},
        {kReplies[15], "A chunk size of the reply body is not a hexadecimal number."},
        {kReplies[16], "A chunk size of the reply body is not a hexadecimal number."},
        {kReplies[17], "Chunk data of the reply body is not followed by a line break."},
        {kReplies[18], "A line of the chunked reply body is longer than 4 KiB."},
        {kReplies[19], "The connection closed before the end of the reply body."},
        {"HTTP/1.1 200 OK\r\nContent-Le", "The connection closed before the reply head was complete."},
        {"HTTP/1.1 200 OK\r\n" + std::string(300 * 1024, 'x'), "The reply head is longer than 256 KiB."},
    };
    for (const auto& c : cases) {
        const Outcome outcome = parse(c.reply, 0);
        EXPECT_EQ(outcome.state, State::Failed) << c.reply.substr(0, 80);
        EXPECT_EQ(outcome.problem, c.problem) << c.reply.substr(0, 80);
    }
}

TEST(HTTPResponseParserTest, AHeadOfManyDistinctFieldsIsReadWhole) {
    // The loop below stops at the first size of 250 KiB or more, overshooting by less than one
    // field line, so the head stays under the 256 KiB limit.
    std::string reply = "HTTP/1.1 200 OK\r\n";
    int fields = 0;
    while (reply.size() < 250 * 1024) reply += "X-Field-" + std::to_string(fields++) + ": v\r\n";
    reply += "Content-Length: 2\r\n\r\nok";
    for (std::size_t piece : {0, 1000}) {
        const Outcome outcome = parse(reply, piece);
        EXPECT_EQ(outcome.state, State::Done) << outcome.problem;
        // One more than the loop added, for Content-Length.
        EXPECT_EQ(outcome.fields, static_cast<std::size_t>(fields + 1));
        EXPECT_EQ(outcome.body, "ok");
    }
}
