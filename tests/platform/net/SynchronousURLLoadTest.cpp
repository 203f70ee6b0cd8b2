#include "platform/net/SynchronousURLLoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "support/net/EchoURLProtocol.h"
#include "support/net/URLLoadRecorder.h"
#include "support/system/LoopbackPort.h"
#include "support/system/NginxServer.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

std::string text(const std::optional<Bytes>& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)"; }

}  // namespace

TEST(SynchronousURLLoadTest, WaitsForTheWholeReplyWithoutServingTheCallersLoop) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    std::string document(200000, 'd');
    nginx.writeFile("doc.txt", document);
    bool mainLoopServed = false;
    RunLoop::main().post([&] { mainLoopServed = true; });

    URLResponseRef response;
    ErrorRef error;
    auto body = URLConnection::sendSynchronousRequest(urlRequestFor(nginx.url("/doc.txt")), &response, &error);

    EXPECT_EQ(text(body), document);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 200);
    EXPECT_FALSE(error);
    EXPECT_FALSE(mainLoopServed);
    RunLoop::main().runUntil([&] { return mainLoopServed; }, std::chrono::seconds(5));
}

TEST(SynchronousURLLoadTest, NotFoundIsAReplyNotAFailure) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    URLResponseRef response;
    ErrorRef error;
    auto body = URLConnection::sendSynchronousRequest(urlRequestFor(nginx.url("/missing.txt")), &response, &error);

    ASSERT_TRUE(body);
    EXPECT_NE(text(body).find("404"), std::string::npos);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 404);
    EXPECT_FALSE(error);
}

TEST(SynchronousURLLoadTest, RefusedConnectionCannotConnectToHost) {
    URLResponseRef response;
    ErrorRef error;
    std::string url = "http://127.0.0.1:" + std::to_string(LoopbackPort::unused()) + "/x";
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(urlRequestFor(url), &response, &error));
    EXPECT_FALSE(response);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), URLError::kDomain);
    EXPECT_EQ(error->code(), URLError::kCannotConnectToHost);
}

TEST(SynchronousURLLoadTest, SilenceLongerThanTheTimeOutFails) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply().stall(); });
    URLRequest request = urlRequestFor(peer.baseUrl() + "/slow");
    request.setTimeoutInterval(0.3);
    ErrorRef error;
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(request, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLError::kTimedOut);
}

TEST(SynchronousURLLoadTest, RedirectsAndRegisteredProtocolsApply) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        if (request.path == "/old") return ScriptedReply::withLength(302, "", {{"Location", "/new"}});
        return ScriptedReply::withLength(200, "at " + request.path);
    });
    EXPECT_EQ(text(URLConnection::sendSynchronousRequest(urlRequestFor(peer.baseUrl() + "/old"))), "at /new");

    URLProtocol::registerClass(URLProtocol::classOf<EchoURLProtocol>());
    EXPECT_EQ(text(URLConnection::sendSynchronousRequest(urlRequestFor("echo://host/kept/text"))), "/kept/text");
    URLProtocol::unregisterClass(EchoURLProtocol::kClassName);
    ErrorRef error;
    EXPECT_FALSE(URLConnection::sendSynchronousRequest(urlRequestFor("echo://host/kept/text"), nullptr, &error));
    EXPECT_EQ(error->code(), URLError::kUnsupportedURL);
}
