/*
 * Runs HTTP loads against a scripted peer and checks both sides: the callbacks the client got and
 * the requests the peer recorded. The fixture's load() starts a protocol object, runs the main run
 * loop until RecordingClient marks the load as ended, then stops the protocol. The client gathers
 * state across callbacks and load() does not reset it, so a test that loads twice has to replace
 * it in between.
 */
#include "platform/net/HTTPURLProtocol.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// Keeps every report of one load, in order.
class RecordingClient : public URLProtocolClient {
public:
    std::vector<std::string> events;
    std::optional<URLRequest> redirect;
    URLResponseRef response;
    std::string body;
    ErrorRef error;
    // Set by the callbacks that end a load: redirect, finish and failure. A response leaves it
    // false because the finish or failure is still to come.
    bool ended = false;

    void wasRedirectedToRequest(URLProtocol&, const URLRequest& request, const URLResponseRef& reply) override {
        events.push_back("redirect");
        redirect = request;
        response = reply;
        ended = true;
    }
    void didReceiveResponse(URLProtocol&, const URLResponseRef& reply, URLCacheStoragePolicy) override {
        events.push_back("response");
        response = reply;
    }
    // Leaves no event, since the number of data callbacks may vary with how the bytes arrive; the
    // tests can then compare the event list exactly.
    void didLoadData(URLProtocol&, const Bytes& data) override { body.append(data.begin(), data.end()); }
    void didFinishLoading(URLProtocol&) override {
        events.push_back("finish");
        ended = true;
    }
    void didFailWithError(URLProtocol&, const ErrorRef& failure) override {
        events.push_back("fail");
        error = failure;
        ended = true;
    }
};

class HTTPURLProtocolTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();

    // Runs one load on the main run loop until the protocol reports its end.
    void load(const URLRequest& request) {
        auto protocol = std::make_shared<HTTPURLProtocol>(request, client);
        protocol->startLoading();
        // An EXPECT rather than an ASSERT, so a load that outlasts kPatience is still stopped
        // below.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return client->ended; }, kPatience));
        protocol->stopLoading();
    }

    static URLRequest post(const std::string& url) {
        URLRequest request(*Url::parse(url));
        request.setHTTPMethod("POST");
        request.setHTTPBody(Bytes{'a', 'b', 'c'});
        // The value comes first and the field name second.
        request.setValueForHTTPHeaderField("text/plain", "Content-Type");
        return request;
    }
};

TEST_F(HTTPURLProtocolTest, SendsTheBodyWithItsLengthAndPassesTheReplyOn) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        return ScriptedReply::chunked(200, {"got ", request.body}, {{"X-Reply", "yes"}});
    });
    load(post(peer.baseUrl() + "/in"));
    EXPECT_EQ(client->events, (std::vector<std::string>{"response", "finish"}));
    EXPECT_EQ(client->body, "got abc");
    EXPECT_EQ(client->response->valueForHTTPHeaderField("x-reply"), "yes");
    // at(0) throws when the peer recorded nothing, which fails the test instead of reading past
    // the list.
    const RecordedRequest sent = peer.recorder().requests().at(0);
    EXPECT_EQ(sent.header("Content-Length"), "3");
    EXPECT_EQ(sent.body, "abc");
}

TEST_F(HTTPURLProtocolTest, AnEmptyPostAnnouncesItsLengthAndAnEmptyGetDoesNot) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "ok"); });
    URLRequest empty = post(peer.baseUrl() + "/in");
    empty.setHTTPBody({});
    load(empty);
    // With the first client, ended would already be true and the second load would be stopped
    // without waiting for its reply.
    client = std::make_shared<RecordingClient>();
    load(URLRequest(*Url::parse(peer.baseUrl() + "/out")));
    const auto sent = peer.recorder().requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("Content-Length"), "0");
    EXPECT_FALSE(sent[1].hasHeader("Content-Length"));
}

TEST_F(HTTPURLProtocolTest, RedirectsAreReportedNotFollowed) {
    // 301 and 302 turn a POST into a GET, but 301 leaves a PUT alone; 303 turns a PUT into a GET,
    // and 307 keeps the POST. Where the method changes, the body goes and its Content-Type with
    // it.
    struct Case {
        int status;
        const char* method;
        const char* nextMethod;
        bool keepsBody;
    };
    const Case cases[] = {
        {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "PUT", "GET", false},
        {307, "POST", "POST", true}, {301, "PUT", "PUT", true},
    };
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) {
            // A relative Location, so the request reported to the client must already be resolved
            // against the /from address.
            return ScriptedReply::withLength(c.status, "", {{"Location", "/next?x=1"}});
        });
        client = std::make_shared<RecordingClient>();
        URLRequest request = post(peer.baseUrl() + "/from");
        request.setHTTPMethod(c.method);
        load(request);
        SCOPED_TRACE(std::to_string(c.status) + " after " + c.method);
        EXPECT_EQ(client->events, std::vector<std::string>{"redirect"});
        ASSERT_TRUE(client->redirect);
        EXPECT_EQ(client->redirect->url().absoluteString(), peer.baseUrl() + "/next?x=1");
        EXPECT_EQ(client->redirect->httpMethod(), c.nextMethod);
        EXPECT_EQ(client->redirect->httpBody().empty(), !c.keepsBody);
        EXPECT_EQ(client->redirect->valueForHTTPHeaderField("Content-Type").has_value(), c.keepsBody);
        EXPECT_EQ(client->response->statusCode(), c.status);
        // A second recorded request would mean that the protocol had followed the redirect itself.
        EXPECT_EQ(peer.recorder().count(), 1u);
    }
}

TEST_F(HTTPURLProtocolTest, ARedirectStatusWithoutALocationIsTheReply) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(302, "moved"); });
    load(URLRequest(*Url::parse(peer.baseUrl() + "/from")));
    // Without a target to go to, the 302 is delivered like an ordinary reply, body included.
    EXPECT_EQ(client->events, (std::vector<std::string>{"response", "finish"}));
    EXPECT_EQ(client->body, "moved");
}

TEST_F(HTTPURLProtocolTest, AConnectionClosedBeforeTheHeadFailsOnce) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply().send("HTTP/1.1 200 OK\r\nCont").close(); });
    load(URLRequest(*Url::parse(peer.baseUrl() + "/cut")));
    // The head breaks off inside a field name, so no response event may precede the failure, and
    // the failure may be reported just once.
    EXPECT_EQ(client->events, std::vector<std::string>{"fail"});
    ASSERT_TRUE(client->error);
    EXPECT_EQ(client->error->domain(), URLError::kDomain);
}

}  // namespace
