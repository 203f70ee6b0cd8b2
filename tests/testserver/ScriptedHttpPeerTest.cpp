/*
 * Runs a scripted HTTP server on a loopback port and talks to it over raw connections, so replies
 * can be compared byte by byte. Each test hands the peer a function that turns a recorded request
 * into a reply script, and the peer plays that script, which may stall or break off. The recorder
 * and the connection count then show what reached the peer.
 */
#include <gtest/gtest.h>

#include "support/system/LoopbackConnection.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

const std::string kHello = "GET /hello?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string post(const std::string& body) {
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace

TEST(ScriptedHttpPeerTest, KeepsConnectionsAliveAndCountsThem) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        return ScriptedReply::withLength(200, request.method + " " + request.path);
    });
    const std::string firstReply = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nGET /hello";
    const std::string secondReply = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nPOST /upload";
    {
        LoopbackConnection connection(peer.port());
        // Two requests leave in one send, so the peer has to split them by Content-Length and
        // answer them in order on the same connection.
        connection.send(kHello + post("first body"));
        EXPECT_EQ(connection.receive(firstReply.size()), firstReply);
        EXPECT_EQ(connection.receive(secondReply.size()), secondReply);
        connection.send(post("second"));
        EXPECT_EQ(connection.receive(secondReply.size()), secondReply);
        EXPECT_EQ(peer.acceptedConnections(), 1);
    }
    LoopbackConnection another(peer.port());
    another.send(kHello);
    // Reading the reply first makes sure the connection has been accepted before the count is
    // checked.
    another.receive(firstReply.size());
    EXPECT_EQ(peer.acceptedConnections(), 2);

    auto requests = peer.recorder().requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].query, "x=1");
    EXPECT_EQ(requests[0].header("host"), "127.0.0.1");
    EXPECT_EQ(requests[1].body, "first body");
    EXPECT_EQ(requests[2].body, "second");
    // Requests on one connection share the client's port, which is how the records tell
    // connections apart.
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_NE(requests[3].remotePort, requests[0].remotePort);
}

TEST(ScriptedHttpPeerTest, PlaysChunkedClosingAndCutShortReplies) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::string bytes;
        bool closes;
    };
    // Chunk sizes are hexadecimal, so 16 bytes are announced as 10, and the empty chunk is left
    // out because a zero size would end the body. The first cut falls at byte 42: the head takes
    // 39, which leaves "012". The second falls at byte 20 and counts across sends: 17 bytes come
    // from the first and "Con" from the second.
    const std::vector<Case> cases{
        {"chunked", ScriptedReply::chunked(200, {"abc", "", "0123456789abcdef"}, {{"X-Kind", "chunks"}}),
         "HTTP/1.1 200 OK\r\nX-Kind: chunks\r\nTransfer-Encoding: chunked\r\n\r\n"
         "3\r\nabc\r\n10\r\n0123456789abcdef\r\n0\r\n\r\n",
         false},
        {"close-delimited", ScriptedReply::closeDelimited(206, "partial"),
         "HTTP/1.1 206 Partial Content\r\nConnection: close\r\n\r\npartial", true},
        {"dropped in the body", ScriptedReply::withLength(200, "0123456789").dropAfter(42),
         "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n012", true},
        {"dropped across sends",
         ScriptedReply().send("HTTP/1.1 200 OK\r\n").send("Content-Length: 3\r\n\r\nabc").dropAfter(20),
         "HTTP/1.1 200 OK\r\nCon", true},
        {"dropped before a byte", ScriptedReply::withLength(200, "x").dropAfter(0), "", true},
    };
    for (const Case& scripted : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return scripted.reply; });
        LoopbackConnection connection(peer.port());
        connection.send(kHello);
        // Asking for one byte more than expected proves that nothing follows before the close; on
        // a connection kept alive that byte would not come.
        EXPECT_EQ(connection.receive(scripted.bytes.size() + (scripted.closes ? 1 : 0)), scripted.bytes)
            << scripted.name;
        if (scripted.closes) {
            EXPECT_TRUE(connection.peerClosed()) << scripted.name;
        }
    }
}

TEST(ScriptedHttpPeerTest, StalledReplyGoesOnWhenReleased) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
    ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(head).stall().send("body"); });
    LoopbackConnection connection(peer.port());
    connection.send(kHello);
    EXPECT_EQ(connection.receive(head.size()), head);
    EXPECT_EQ(connection.available(), 0u);

    peer.releaseStall();
    EXPECT_EQ(connection.receive(4), "body");
}

TEST(ScriptedHttpPeerTest, StopEndsStallsAndClosesConnections) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply().stall().send("never"); });
    LoopbackConnection stalled(peer.port());
    stalled.send(kHello);
    // This connection sends no request, so stop() has to end both a reply held in a stall and a
    // connection still waiting for one.
    LoopbackConnection idle(peer.port());

    peer.stop();
    EXPECT_TRUE(stalled.peerClosed());
    EXPECT_TRUE(idle.peerClosed());
    EXPECT_THROW(LoopbackConnection(peer.port()), std::runtime_error);
}
