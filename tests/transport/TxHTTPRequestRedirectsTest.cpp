// Reply headers and redirects against the loopback peer.
#include <gtest/gtest.h>

#include <mutex>

#include "support/transport/RequestReportRecorder.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"

using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// "/hop/N" redirects to "hop/N+1" (relative) until N reaches `hops`, which answers "arrived".
ScriptedHttpPeer::Responder chainOf(int hops) {
    return [hops](const RecordedRequest& request) {
        const int hop = std::stoi(request.path.substr(std::string("/hop/").size()));
        if (hop >= hops) return ScriptedReply::withLength(200, "arrived");
        return ScriptedReply::withLength(302, "", {{"Location", "../hop/" + std::to_string(hop + 1)}});
    };
}

// Asks to confirm each redirect and remembers where it would lead.
class ConfirmingDelegate : public RequestReportRecorder {
public:
    bool respondsToSelector(const std::string& selector) const override {
        return selector == kWillRedirectToURL || RequestReportRecorder::respondsToSelector(selector);
    }
    void requestWillRedirectToURL(TxHTTPRequest&, const std::string& url) override { target = url; }
    std::string target;
};

}  // namespace

TEST(TxHTTPRequestRedirectsTest, TenRedirectsAreFollowedAndTheEleventhFails) {
    for (int hops : {10, 11}) {
        ScriptedHttpPeer peer(chainOf(hops));
        auto request = requestFor(peer.baseUrl() + "/hop/0");
        auto recorder = runToEnd(*request);
        if (hops == 10) {
            EXPECT_EQ(recorder->finished, 1);
            EXPECT_EQ(request->redirectCount(), 10);
            EXPECT_EQ(request->responseString(), "arrived");
            EXPECT_EQ(request->url()->absoluteString(), peer.baseUrl() + "/hop/10");
            EXPECT_EQ(request->originalURL()->absoluteString(), peer.baseUrl() + "/hop/0");
        } else {
            EXPECT_EQ(recorder->failed, 1);
            ASSERT_TRUE(request->error());
            EXPECT_EQ(request->error()->code(), TxErrorTooManyRedirects);
            EXPECT_EQ(request->error()->localizedDescription(),
                      "The request failed because it redirected too many times");
            EXPECT_EQ(peer.recorder().requests().size(), 11u);
        }
        EXPECT_EQ(recorder->finished + recorder->failed, 1);
    }
}

TEST(TxHTTPRequestRedirectsTest, A303Or302TurnsAPostIntoAGetWhileA307SendsItAgain) {
    struct Case {
        int status;
        const char* method;
        const char* body;
    } cases[] = {{302, "GET", ""}, {303, "GET", ""}, {307, "POST", "payload"}};
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest& request) {
            if (request.path == "/form") return ScriptedReply::withLength(c.status, "moved", {{"Location", "/done"}});
            return ScriptedReply::withLength(200, request.method + " " + request.body);
        });
        auto request = requestFor(peer.baseUrl() + "/form");
        request->addRequestHeader("Accept", "text/plain");
        request->addRequestHeader("X-Extra", "1");
        request->appendPostData(Bytes{'p', 'a', 'y', 'l', 'o', 'a', 'd'});
        auto recorder = runToEnd(*request);
        ASSERT_EQ(recorder->finished, 1) << c.status;
        auto requests = peer.recorder().requests();
        ASSERT_EQ(requests.size(), 2u);
        const RecordedRequest& followed = requests[1];
        EXPECT_EQ(followed.path, "/done");
        EXPECT_EQ(followed.method, c.method) << c.status;
        EXPECT_EQ(followed.body, c.body) << c.status;
        EXPECT_EQ(followed.hasHeader("Content-Length"), c.status == 307) << c.status;
        EXPECT_EQ(followed.hasHeader("X-Extra"), c.status == 307) << c.status;
        EXPECT_EQ(followed.header("Accept"), "text/plain");
        EXPECT_EQ(request->responseString(), std::string(c.method) + " " + c.body);
    }
}

// Credentials for one server never reach another a redirect leads to; the
// same server still gets them, with the method kept (307) or not (302).
TEST(TxHTTPRequestRedirectsTest, CredentialsFollowARedirectOnlyToTheSameServer) {
    struct Case {
        int status;
        bool otherServer;
    } cases[] = {{307, false}, {307, true}, {302, false}, {302, true}};
    const std::string basic = "Basic dXNlcjpzZWNyZXQ=";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.otherServer ? " to another server" : " to the same server"));
        TxSessionStore::clearSession();
        ScriptedHttpPeer other([](const RecordedRequest&) { return ScriptedReply::withLength(200, "landed"); });
        ScriptedHttpPeer first([&](const RecordedRequest& request) {
            if (request.path != "/start") return ScriptedReply::withLength(200, "landed");
            const std::string target = (c.otherServer ? other.baseUrl() : first.baseUrl()) + "/landing";
            return ScriptedReply::withLength(c.status, "", {{"Location", target}});
        });
        auto request = requestFor(first.baseUrl() + "/start");
        request->setUsername("user");
        request->setPassword("secret");
        request->addBasicAuthenticationHeader("user", "secret");
        ASSERT_EQ(runToEnd(*request)->finished, 1);
        auto started = first.recorder().requests();
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started[0].header("Authorization"), basic);
        auto landed = (c.otherServer ? other : first).recorder().requests();
        ASSERT_FALSE(landed.empty());
        EXPECT_EQ(landed.back().path, "/landing");
        EXPECT_EQ(landed.back().header("Authorization"), c.otherServer ? "" : basic);
    }
    TxSessionStore::clearSession();
}

TEST(TxHTTPRequestRedirectsTest, CookiesSetByTheRedirectGoOutWithTheNextRequest) {
    TxSessionStore::clearSession();
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        if (request.path == "/login") {
            return ScriptedReply::withLength(302, "", {{"Set-Cookie", "session=abc; Path=/"}, {"Location", "/home"}});
        }
        return ScriptedReply::withLength(200, "welcome");
    });
    auto request = requestFor(peer.baseUrl() + "/login");
    auto callers = std::make_shared<HTTPCookie>();
    callers->name = "caller";
    callers->value = "1";
    request->setRequestCookies({callers});
    runToEnd(*request);
    auto requests = peer.recorder().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Cookie"), "caller=1");
    EXPECT_EQ(requests[1].header("Cookie"), "session=abc");
    ASSERT_EQ(request->responseCookies().size(), 0u) << "the last reply set none";
    TxSessionStore::clearSession();
}

TEST(TxHTTPRequestRedirectsTest, ARedirectWaitsForTheDelegatesConfirmationAndCanBeCancelled) {
    ScriptedHttpPeer peer([](const RecordedRequest& request) {
        if (request.path == "/a") return ScriptedReply::withLength(301, "", {{"Location", "/b"}});
        return ScriptedReply::withLength(200, "at " + request.path);
    });
    for (bool confirm : {true, false}) {
        auto request = requestFor(peer.baseUrl() + "/a");
        auto delegate = std::make_shared<ConfirmingDelegate>();
        request->setDelegate(delegate);
        request->startAsynchronous();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->target.empty(); }, std::chrono::seconds(10)));
        EXPECT_EQ(delegate->target, peer.baseUrl() + "/b");
        EXPECT_EQ(delegate->reports(), 0);
        if (confirm) request->redirectToURL(*Url::parse(peer.baseUrl() + "/c"));
        else request->cancel();
        ASSERT_TRUE(delegate->waitForEnd());
        EXPECT_EQ(delegate->finished, confirm ? 1 : 0);
        EXPECT_EQ(delegate->failed, confirm ? 0 : 1);
        if (confirm) {
            EXPECT_EQ(request->responseString(), "at /c");
        } else {
            EXPECT_EQ(request->error()->code(), TxErrorCancelled);
        }
    }
}

TEST(TxHTTPRequestRedirectsTest, ReplyHeadersGiveEncodingLengthAndKeepAliveTime) {
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        return ScriptedReply().send(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml;charset=UTF-8\r\nContent-Length: 010\r\n"
            "Keep-Alive: timeout=15, max=100\r\n\r\n<a>é</a>\n");
    });
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->responseEncoding(), TxHTTPRequest::kUTF8StringEncoding);
    EXPECT_EQ(request->responseString(), "<a>é</a>\n");
    EXPECT_EQ(request->contentLength(), 10u) << "decimal, not octal";
    EXPECT_TRUE(request->connectionCanBeReused());
    EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), 15.0);
}

TEST(TxHTTPRequestRedirectsTest, NoFieldCarryingACredentialFollowsARedirectToAnotherServer) {
    ScriptedHttpPeer elsewhere([](const RecordedRequest&) { return ScriptedReply::withLength(200, "there"); });
    ScriptedHttpPeer first([&](const RecordedRequest& request) {
        if (request.path == "/same") return ScriptedReply::withLength(307, "", {{"Location", "/arrived"}});
        if (request.path == "/arrived") return ScriptedReply::withLength(200, "here");
        return ScriptedReply::withLength(307, "", {{"Location", elsewhere.baseUrl() + "/"}});
    });
    const char* credentials[] = {"Authorization", "ssic", "X-WSSE", "X-Session"};
    for (const char* path : {"/same", "/other"}) {
        auto request = requestFor(first.baseUrl() + path);
        for (const char* name : credentials) request->addRequestHeader(name, "secret");
        request->addRequestHeader("X-Plain", "plain");
        request->markHeaderAsCredential("x-session");
        EXPECT_EQ(runToEnd(*request)->finished, 1);
        const bool sameServer = std::string(path) == "/same";
        const RecordedRequest followed = (sameServer ? first : elsewhere).recorder().requests().back();
        for (const char* name : credentials) EXPECT_EQ(followed.hasHeader(name), sameServer) << path << " " << name;
        EXPECT_EQ(followed.header("X-Plain"), "plain") << path;
    }
}
