#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "support/net/EchoURLProtocol.h"
#include "support/system/LoopbackPort.h"
#include "support/net/URLLoadRecorder.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

ScriptedReply redirectTo(int status, const std::string& location) {
    return ScriptedReply::withLength(status, "", {{"Location", location}});
}

class URLConnectionTest : public ::testing::Test {
protected:
    std::shared_ptr<URLLoadRecorder> recorder = std::make_shared<URLLoadRecorder>();
};

TEST_F(URLConnectionTest, LoadsOverHttpWithHeadersAndBody) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        return ScriptedReply::withLength(201, "got " + request.body, {{"Content-Type", "text/plain; charset=utf-8"}});
    });
    URLRequest request = urlRequestFor(peer.baseUrl() + "/upload");
    request.setHTTPMethod("POST");
    request.setHTTPBody(Bytes{'a', 'b', 'c'});
    request.setValueForHTTPHeaderField("yes", "X-Probe");

    ASSERT_TRUE(recorder->load(request));
    EXPECT_EQ(recorder->body(), "got abc");
    EXPECT_EQ(recorder->response->statusCode(), 201);
    EXPECT_EQ(recorder->response->mimeType(), "text/plain");
    EXPECT_EQ(recorder->response->expectedContentLength(), 7);
    auto received = peer.recorder().requests().at(0);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("x-probe"), "yes");
}

TEST_F(URLConnectionTest, FollowsRedirectsThroughTheDelegate) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        if (request.path == "/form") return redirectTo(303, "/result");
        return ScriptedReply::withLength(200, request.method + " " + request.path);
    });
    URLRequest request = urlRequestFor(peer.baseUrl() + "/form");
    request.setHTTPMethod("POST");
    request.setHTTPBody(Bytes{'x'});

    ASSERT_TRUE(recorder->load(request));
    EXPECT_EQ(recorder->body(), "GET /result");
    ASSERT_EQ(recorder->sends.size(), 2u);
    EXPECT_EQ(recorder->sends[0].redirectStatus, 0);
    EXPECT_EQ(recorder->sends[1].url, peer.baseUrl() + "/result");
    EXPECT_EQ(recorder->sends[1].redirectStatus, 303);
}

TEST_F(URLConnectionTest, RefusedRedirectIsTheReply) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return redirectTo(302, "/elsewhere"); });
    recorder->refuseRedirects = true;

    ASSERT_TRUE(recorder->load(urlRequestFor(peer.baseUrl() + "/start")));
    EXPECT_TRUE(recorder->finished);
    EXPECT_EQ(recorder->response->statusCode(), 302);
    EXPECT_EQ(peer.recorder().count(), 1u);
}

TEST_F(URLConnectionTest, EndlessRedirectsFail) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return redirectTo(302, "/again"); });

    ASSERT_TRUE(recorder->load(urlRequestFor(peer.baseUrl() + "/again")));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), URLError::kTooManyRedirects);
    EXPECT_EQ(peer.recorder().count(), std::size_t(URLConnection::kMaximumRedirects + 1));
}

TEST_F(URLConnectionTest, RegisteredProtocolTakesTheRequestsItAccepts) {
    URLProtocol::registerClass(URLProtocol::classOf<EchoURLProtocol>());
    ASSERT_TRUE(recorder->load(urlRequestFor("echo://host/some/path")));
    EXPECT_EQ(recorder->body(), "/some/path");

    URLProtocol::unregisterClass(EchoURLProtocol::kClassName);
    auto afterwards = std::make_shared<URLLoadRecorder>();
    ASSERT_TRUE(afterwards->load(urlRequestFor("echo://host/some/path")));
    ASSERT_TRUE(afterwards->error);
    EXPECT_EQ(afterwards->error->code(), URLError::kUnsupportedURL);
}

TEST_F(URLConnectionTest, RefusedConnectionCannotConnectToHost) {
    ASSERT_TRUE(recorder->load(urlRequestFor("http://127.0.0.1:" + std::to_string(LoopbackPort::unused()) + "/")));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), URLError::kCannotConnectToHost);
    EXPECT_FALSE(recorder->response);
}

TEST_F(URLConnectionTest, FailureAndCancelReachTheDelegateOnce) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "0123456789").dropAfter(40); });
    ASSERT_TRUE(recorder->load(urlRequestFor(peer.baseUrl() + "/broken")));
    EXPECT_FALSE(recorder->finished);
    EXPECT_EQ(recorder->error->domain(), URLError::kDomain);

    auto cancelled = std::make_shared<URLLoadRecorder>();
    cancelled->connection = URLConnection::connectionWithRequest(urlRequestFor(peer.baseUrl() + "/x"), cancelled);
    cancelled->connection->cancel();
    bool drained = false;
    RunLoop::main().post([&] { drained = true; });
    RunLoop::main().runUntil([&] { return drained; }, std::chrono::seconds(5));
    EXPECT_TRUE(cancelled->sends.empty());
    EXPECT_FALSE(cancelled->finished || cancelled->error);
}

TEST_F(URLConnectionTest, ASilenceAsLongAsTheTimeOutEndsTheLoad) {
    auto clock = ManualClock::install();
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234").stall().send("56789");
    });
    URLRequest request = urlRequestFor(peer.baseUrl() + "/slow");
    request.setTimeoutInterval(15);
    recorder->connection = URLConnection::connectionWithRequest(request, recorder);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->data.size() == 5; }, std::chrono::seconds(30)));

    clock->advanceSeconds(14);
    bool drained = false;
    RunLoop::main().post([&] { drained = true; });
    RunLoop::main().runUntil([&] { return drained; }, std::chrono::seconds(5));
    EXPECT_FALSE(recorder->error) << "news came 14 s ago, within the time-out";

    clock->advanceSeconds(1);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->error != nullptr; }, std::chrono::seconds(30)));
    EXPECT_EQ(recorder->error->code(), URLError::kTimedOut);
    EXPECT_FALSE(recorder->finished);
    Clock::install(nullptr);
}

}  // namespace
