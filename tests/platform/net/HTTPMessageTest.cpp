#include "platform/net/HTTPMessage.h"

#include <gtest/gtest.h>

using namespace velora::platform::net;

TEST(HTTPMessageTest, RequestHeadCarriesMethodPathVersionHostAndFields) {
    auto request = HTTPMessage::makeRequest("POST", *Url::parse("http://example.com:8080/a/b?q=1#frag"), HTTPMessage::kVersion1_0);
    request->setHeaderFieldValue("Range", "bytes=1-");
    request->setHeaderFieldValue("range", "bytes=5-");
    EXPECT_EQ(request->serializedHead(),
              "POST /a/b?q=1 HTTP/1.0\r\nHost: example.com:8080\r\nRange: bytes=5-\r\n\r\n");
}

TEST(HTTPMessageTest, ProxyCredentialsAndTheWholeURLGoOnlyToAProxy) {
    auto request = HTTPMessage::makeRequest("GET", *Url::parse("http://ann:secret@example.com:8080/a?q=1"));
    request->setHeaderFieldValue("Proxy-Authorization", "Basic Z2F0ZTprZWVwZXI=");
    EXPECT_EQ(request->serializedHead(true),
              "GET http://example.com:8080/a?q=1 HTTP/1.1\r\nHost: example.com:8080\r\n"
              "Proxy-Authorization: Basic Z2F0ZTprZWVwZXI=\r\n\r\n");
    EXPECT_EQ(request->serializedHead(), "GET /a?q=1 HTTP/1.1\r\nHost: example.com:8080\r\n\r\n");
}

TEST(HTTPMessageTest, ResponseHeadCompletesAcrossPiecesAndLeavesTheBody) {
    auto response = HTTPMessage::makeEmptyResponse();
    std::string wire = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nSet-Cookie: a=1\r\n"
                       "set-cookie: b=2\r\n\r\nBODY";
    EXPECT_EQ(response->appendResponseBytes(wire.substr(0, 20)), 20u);
    EXPECT_FALSE(response->isHeaderComplete());
    std::size_t taken = response->appendResponseBytes(wire.substr(20));
    EXPECT_EQ(wire.substr(20 + taken), "BODY");
    ASSERT_TRUE(response->isHeaderComplete());
    EXPECT_EQ(response->statusCode(), 206);
    EXPECT_EQ(response->statusLine(), "HTTP/1.1 206 Partial Content");
    EXPECT_EQ(response->version(), "HTTP/1.1");
    EXPECT_EQ(response->headerFieldValue("content-range"), "bytes 5-9/10");
    EXPECT_EQ(response->copyAllHeaderFields()->get("Set-Cookie").string(), "a=1, b=2");
}

TEST(HTTPMessageTest, GarbageIsNotAValidResponse) {
    auto response = HTTPMessage::makeEmptyResponse();
    response->appendResponseBytes("SSH-2.0-OpenSSH\r\n\r\n");
    EXPECT_TRUE(response->isHeaderComplete());
    EXPECT_FALSE(response->isValid());
}

TEST(HTTPMessageTest, SameOriginMeansSameSchemeHostAndPort) {
    struct Case {
        const char* other;
        bool same;
    } cases[] = {{"HTTP://Example.com:80/elsewhere", true}, {"https://example.com/a", false},
                 {"http://example.com:8080/a", false},  {"http://other.example.com/a", false}};
    const Url first = *Url::parse("http://example.com/a");
    for (const auto& c : cases) EXPECT_EQ(HTTPMessage::isSameOrigin(first, *Url::parse(c.other)), c.same) << c.other;
}

TEST(HTTPMessageTest, RedirectedRequestKeepsFieldsButNotCredentialsForAnotherOrigin) {
    auto request = HTTPMessage::makeRequest("POST", *Url::parse("http://a.example/form"));
    request->setHeaderFieldValue("Authorization", "Basic dTpw");
    request->setHeaderFieldValue("Cookie", "s=1");
    request->setHeaderFieldValue("icy-metadata", "1");

    auto sameOrigin = request->redirectedRequest(*Url::parse("http://a.example/other"), 307);
    EXPECT_EQ(sameOrigin->method(), "POST");
    EXPECT_EQ(sameOrigin->headerFieldValue("Authorization"), "Basic dTpw");

    auto elsewhere = request->redirectedRequest(*Url::parse("https://b.example/done"), 303);
    EXPECT_EQ(elsewhere->method(), "GET");
    EXPECT_FALSE(elsewhere->headerFieldValue("Authorization"));
    EXPECT_FALSE(elsewhere->headerFieldValue("Cookie"));
    EXPECT_EQ(elsewhere->headerFieldValue("icy-metadata"), "1");
}
