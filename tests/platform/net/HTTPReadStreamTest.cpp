#include "platform/net/HTTPReadStream.h"

#include <gtest/gtest.h>

#include "platform/net/MemoryInputStream.h"
#include "platform/net/StreamError.h"
#include "platform/net/TLSContext.h"
#include "support/system/NginxServer.h"
#include "testserver/ScriptedHttpPeer.h"
#include "testserver/TestCertificateAuthority.h"

using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

constexpr int kAllEvents =
    HTTPReadStream::kHasBytesAvailable | HTTPReadStream::kErrorOccurred | HTTPReadStream::kEndEncountered;

struct Exchange {
    std::string body;
    ErrorRef error;
    int status = 0;
    bool ended = false;
    int finalEvents = 0;
};

// Runs `stream` on the main loop until its end or error, reading in 1000-byte pieces.
Exchange run(const HTTPReadStreamRef& stream) {
    Exchange exchange;
    stream->setClient(kAllEvents, [&](int event) {
        if (event == HTTPReadStream::kHasBytesAvailable) {
            std::uint8_t buffer[1000];
            long count = stream->read(buffer, sizeof buffer);
            exchange.body.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(count));
            return;
        }
        ++exchange.finalEvents;
        if (event == HTTPReadStream::kErrorOccurred) exchange.error = stream->error();
        exchange.ended = event == HTTPReadStream::kEndEncountered;
    });
    stream->scheduleInRunLoop(RunLoop::main(), RunLoop::kDefaultMode);
    EXPECT_TRUE(stream->open());
    RunLoop::main().runUntil([&] { return exchange.ended || exchange.error; }, std::chrono::seconds(20));
    if (auto head = stream->responseHeader()) exchange.status = head->statusCode();
    return exchange;
}

HTTPReadStreamRef get(const std::string& url) {
    return HTTPReadStream::createForHTTPRequest(HTTPMessage::makeRequest("GET", *Url::parse(url)));
}

std::string bigText() {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

}  // namespace

TEST(HTTPReadStreamTest, FetchesAFileFromNginxInPieces) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    nginx.writeFile("big.bin", bigText());
    Exchange exchange = run(get(nginx.url("/big.bin")));
    EXPECT_TRUE(exchange.ended);
    EXPECT_EQ(exchange.status, 200);
    EXPECT_EQ(exchange.body, bigText());
    EXPECT_EQ(exchange.finalEvents, 1);
}

TEST(HTTPReadStreamTest, SendsABodyStreamAndCountsItsBytes) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    auto request = HTTPMessage::makeRequest("POST", *Url::parse(nginx.url("/echo")));
    request->setHeaderFieldValue("Content-Length", "11");
    auto stream = HTTPReadStream::createForStreamedHTTPRequest(
        request, std::make_shared<MemoryInputStream>(Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
    Exchange exchange = run(stream);
    EXPECT_EQ(exchange.body, "POST hello world");
    EXPECT_EQ(stream->requestBytesWrittenCount(), 11u);
}

// Bytes in memory go to the socket as they are, in pieces the socket takes
// part of at a time: every byte arrives once, in order, plain or under TLS.
TEST(HTTPReadStreamTest, ABodyMuchLargerThanTheSocketBufferArrivesWhole) {
    Bytes body(6 * 1024 * 1024 + 7);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 131 % 251);
    const std::string expected(body.begin(), body.end());
    const TestCertificateAuthority authority;
    for (const TestCertificateAuthority* secure : {static_cast<const TestCertificateAuthority*>(nullptr), &authority}) {
        SCOPED_TRACE(secure ? "TLS" : "plain");
        ScriptedHttpPeer peer(
            [&](const RecordedRequest& request) {
                return ScriptedReply::withLength(200, request.body == expected ? "whole" : "damaged");
            },
            secure);
        auto request = HTTPMessage::makeRequest("POST", *Url::parse(peer.baseUrl() + "/upload"));
        request->setHeaderFieldValue("Content-Length", std::to_string(body.size()));
        auto stream = HTTPReadStream::createForStreamedHTTPRequest(request, std::make_shared<MemoryInputStream>(body));
        stream->setValidatesCertificateChain(false);
        Exchange exchange = run(stream);
        EXPECT_EQ(exchange.body, "whole");
        EXPECT_EQ(stream->requestBytesWrittenCount(), body.size());
    }
}

TEST(HTTPReadStreamTest, VerifiesTheServerCertificateAgainstTheExtraAuthority) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    nginx.writeFile("hello.bin", "secure hello");

    TLSContext::setExtraTrustedAuthorityFile("");
    Exchange untrusted = run(get(nginx.secureURL("/hello.bin")));
    ASSERT_TRUE(untrusted.error);
    EXPECT_EQ(untrusted.error->domain(), StreamError::kOSStatusDomain);
    EXPECT_EQ(untrusted.error->code(), StreamError::kSSLCertificateChainInvalid);

    TLSContext::setExtraTrustedAuthorityFile(nginx.certificatePath());
    Exchange trusted = run(get(nginx.secureURL("/hello.bin")));
    EXPECT_EQ(trusted.body, "secure hello");
    nginx.writeFile("big.bin", bigText());
    EXPECT_EQ(run(get(nginx.secureURL("/big.bin"))).body, bigText());

    auto byAddress = get(nginx.secureURL("/hello.bin").replace(8, 9, "127.0.0.1"));
    Exchange wrongName = run(byAddress);
    ASSERT_TRUE(wrongName.error) << "the certificate names localhost, not 127.0.0.1";
    EXPECT_EQ(wrongName.error->code(), StreamError::kSSLCertificateChainInvalid);
    TLSContext::setExtraTrustedAuthorityFile("");
}

TEST(HTTPReadStreamTest, RefusedConnectionIsAPOSIXError) {
    std::string url;
    {
        ScriptedHttpPeer closedAgain([](const RecordedRequest&) { return ScriptedReply(); });
        url = closedAgain.baseUrl() + "/";
    }
    Exchange exchange = run(get(url));
    ASSERT_TRUE(exchange.error);
    EXPECT_EQ(exchange.error->domain(), StreamError::kPOSIXDomain);
    EXPECT_EQ(exchange.error->code(), StreamError::kConnectionRefused);
}

TEST(HTTPReadStreamTest, ChunkedAndCloseDelimitedRepliesYieldTheirPayload) {
    struct Case {
        const char* reply;
        const char* body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", "abcde"},
        {"HTTP/1.0 200 OK\r\n\r\nuntil the end", "until the end"},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok"},
    };
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(c.reply).close(); });
        EXPECT_EQ(run(get(peer.baseUrl() + "/")).body, c.body);
    }
}

TEST(HTTPReadStreamTest, TruncatedBodyIsALostConnection) {
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        return ScriptedReply::withLength(200, std::string(100, 'x')).dropAfter(60);
    });
    Exchange exchange = run(get(peer.baseUrl() + "/"));
    ASSERT_TRUE(exchange.error);
    EXPECT_EQ(exchange.error->code(), StreamError::kConnectionLost);
}

TEST(HTTPReadStreamTest, SameStreamIDTakesOverTheKeptAliveConnection) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "ok"); });
    auto numbered = [&](int id) {
        auto stream = get(peer.baseUrl() + "/");
        stream->setAttemptPersistentConnection(true);
        stream->setStreamID(id);
        return stream;
    };
    auto first = numbered(7);
    run(first);
    auto second = numbered(7);
    EXPECT_EQ(run(second).body, "ok");
    first->close();
    EXPECT_TRUE(second->reusedConnection());
    auto other = numbered(8);
    EXPECT_EQ(run(other).body, "ok");
    second->close();
    other->close();
    EXPECT_EQ(peer.acceptedConnections(), 2);
}

TEST(HTTPReadStreamTest, RepliesWithoutAnHttpStatusLineComeThroughWholeAsBody) {
    const std::string icy = "ICY 200 OK\r\nicy-metaint: 8192\r\nicy-name: Radio\r\n\r\n" + std::string(3000, 'a');
    const std::string bare = std::string("\xFF\xFB\x90\x64", 4) + std::string(500, 'b');
    for (const std::string& reply : {icy, bare}) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(reply).close(); });
        auto request = HTTPMessage::makeRequest("GET", *Url::parse(peer.baseUrl() + "/stream"));
        request->setHeaderFieldValue("icy-metadata", "1");
        auto stream = HTTPReadStream::createForHTTPRequest(request);
        EXPECT_TRUE(stream->setAcceptsHeadlessReplies(true));
        Exchange exchange = run(stream);
        EXPECT_TRUE(exchange.ended);
        EXPECT_EQ(exchange.status, 200);
        EXPECT_EQ(exchange.body, reply);
    }
    // A status line that arrives in pieces is still one.
    ScriptedHttpPeer split([](const RecordedRequest&) {
        return ScriptedReply().send("HTT").send("P/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok").close();
    });
    auto pieces = get(split.baseUrl() + "/");
    pieces->setAcceptsHeadlessReplies(true);
    Exchange exchange = run(pieces);
    EXPECT_EQ(exchange.status, 200);
    EXPECT_EQ(exchange.body, "ok");
    // Without the radio mode, a reply without a status line is a bad reply.
    ScriptedHttpPeer radio([&](const RecordedRequest&) { return ScriptedReply().send("ICY 200 OK\r\n\r\nx").close(); });
    Exchange refused = run(get(radio.baseUrl() + "/"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), StreamError::kBadServerResponse);
}

TEST(HTTPReadStreamTest, FollowsRedirectsWhenAskedKeepingTheRequestFields) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        if (request.path == "/old") return ScriptedReply::withLength(302, "", {{"Location", "/new?x=1"}});
        if (request.path == "/loop") return ScriptedReply::withLength(301, "", {{"Location", "/loop"}});
        return ScriptedReply::withLength(200, "moved here");
    });
    auto request = HTTPMessage::makeRequest("GET", *Url::parse(peer.baseUrl() + "/old"));
    request->setHeaderFieldValue("icy-metadata", "1");
    auto stream = HTTPReadStream::createForHTTPRequest(request);
    EXPECT_TRUE(stream->setShouldAutoredirect(true));
    Exchange followed = run(stream);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "moved here");
    const auto requests = peer.recorder().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/new");
    EXPECT_EQ(requests[1].query, "x=1");
    EXPECT_EQ(requests[1].header("icy-metadata"), "1");
    EXPECT_FALSE(stream->setShouldAutoredirect(false));  // too late once open

    Exchange notFollowed = run(get(peer.baseUrl() + "/old"));
    EXPECT_EQ(notFollowed.status, 302);

    auto looping = get(peer.baseUrl() + "/loop");
    looping->setShouldAutoredirect(true);
    Exchange loop = run(looping);
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->code(), StreamError::kTooManyRedirects);
}
