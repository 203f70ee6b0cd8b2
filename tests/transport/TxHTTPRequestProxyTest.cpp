#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/net/TLSContext.h"
#include "support/system/NginxServer.h"
#include "support/transport/RequestReportRecorder.h"
#include "support/system/TempDirectory.h"
#include "support/system/TinyProxyServer.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"
#include "transport/TxUserInterfaceHooks.h"

using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

constexpr const char* kOrigin = "http://origin.test:8080/page?item=1";

// Sets an environment variable for the life of the guard.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~EnvironmentVariable() { unsetenv(name_); }

private:
    const char* name_;
};

// A proxy on loopback: answers every request itself, naming the target it was
// asked for; with `password` set it asks for Basic proxy credentials first.
ScriptedHttpPeer::Responder proxyResponder(const std::string& authorization = "") {
    return [authorization](const RecordedRequest& request) {
        if (!authorization.empty() && request.header("Proxy-Authorization") != authorization) {
            return ScriptedReply::withLength(407, "who?", {{"Proxy-Authenticate", "Basic realm=\"gateway\""}});
        }
        return ScriptedReply::withLength(200, "via proxy " + request.path);
    };
}

ScriptedReply directReply(const RecordedRequest&) { return ScriptedReply::withLength(200, "direct"); }

// How many times `text` appears in `log`.
int occurrences(const std::string& log, const std::string& text) {
    int count = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

// Page faults of the child processes this process has waited for: they grow
// with every child that ran.
long childrensPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

std::string pacScript(int proxyPort) {
    return "function FindProxyForURL(url, host) {\n"
           "  if (host == \"origin.test\") return \"PROXY 127.0.0.1:" + std::to_string(proxyPort) + "\";\n"
           "  return \"DIRECT\";\n}\n";
}

TEST(TxHTTPRequestProxyTest, CallersProxyCarriesThePlainRequestAndSkipsTheSystemSettings) {
    ScriptedHttpPeer proxy(proxyResponder());
    EnvironmentVariable system("http_proxy", "http://127.0.0.1:9");
    auto request = requestFor(kOrigin);
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(responseText(*request), std::string("via proxy ") + "http://origin.test:8080/page");
    EXPECT_EQ(proxy.recorder().requests().at(0).query, "item=1");
    EXPECT_EQ(request->proxyType(), "kCFProxyTypeHTTP");
}

TEST(TxHTTPRequestProxyTest, SystemProxyFromTheEnvironmentCarriesTheRequest) {
    ScriptedHttpPeer proxy(proxyResponder());
    EnvironmentVariable system("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    auto request = requestFor(kOrigin);
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(request->proxyHost(), "127.0.0.1");
    EXPECT_EQ(request->proxyPort(), proxy.port());
    EXPECT_EQ(proxy.recorder().requests().size(), 1u);
}

TEST(TxHTTPRequestProxyTest, ProxyCredentialsAnswerA407AndAreSentAtOnceAfterwards) {
    TxSessionStore::clearSession();
    ScriptedHttpPeer proxy(proxyResponder("Basic Z2F0ZTprZWVwZXI="));  // gate:keeper
    auto request = requestFor(kOrigin);
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    request->setProxyUsername("gate");
    request->setProxyPassword("keeper");
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(request->proxyAuthenticationScheme(), "Basic");
    EXPECT_EQ(request->proxyAuthenticationRealm(), "gateway");
    EXPECT_EQ(proxy.recorder().requests().size(), 2u);

    auto next = requestFor(kOrigin);
    next->setProxyHost("127.0.0.1");
    next->setProxyPort(proxy.port());
    EXPECT_EQ(runToEnd(*next)->finished, 1);
    EXPECT_EQ(proxy.recorder().requests().size(), 3u);
}

// The form is on by default for proxies, but nothing is installed to show it.
TEST(TxHTTPRequestProxyTest, ProxyChallengeWithoutAFormToShowFailsWithTheAuthenticationError) {
    TxSessionStore::clearSession();
    ASSERT_FALSE(TxUserInterfaceHooks::installed().presentAuthenticationDialog);
    ScriptedHttpPeer proxy(proxyResponder("Basic Z2F0ZTprZWVwZXI="));
    auto request = requestFor(kOrigin);
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    ASSERT_TRUE(request->shouldPresentProxyAuthenticationDialog());
    EXPECT_EQ(runToEnd(*request)->failed, 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
    EXPECT_EQ(proxy.recorder().requests().size(), 1u);
}

TEST(TxHTTPRequestProxyTest, ScriptFetchedOverHTTPChoosesProxyOrDirectByHost) {
    ScriptedHttpPeer proxy(proxyResponder());
    ScriptedHttpPeer direct(directReply);
    ScriptedHttpPeer scripts([&](const RecordedRequest&) { return ScriptedReply::withLength(200, pacScript(proxy.port())); });
    EnvironmentVariable system("VELORA_PROXY_AUTOCONFIG_URL", scripts.baseUrl() + "/proxy.pac");

    auto proxied = requestFor(kOrigin);
    EXPECT_EQ(runToEnd(*proxied)->finished, 1);
    EXPECT_EQ(responseText(*proxied), "via proxy http://origin.test:8080/page");

    auto straight = requestFor(direct.baseUrl() + "/here");
    EXPECT_EQ(runToEnd(*straight)->finished, 1);
    EXPECT_EQ(responseText(*straight), "direct");
    EXPECT_TRUE(straight->proxyHost().empty());
    EXPECT_EQ(scripts.recorder().requests().size(), 2u);
}

TEST(TxHTTPRequestProxyTest, LocalScriptInLatin1IsEvaluated) {
    ScriptedHttpPeer proxy(proxyResponder());
    TempDirectory folder;
    std::ofstream(folder / "proxy.pac", std::ios::binary) << "// r\xe9seau de l'entreprise\n" << pacScript(proxy.port());
    auto request = requestFor(kOrigin);
    request->setPACurl(Url::parse("file://" + (folder / "proxy.pac")));
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(request->proxyPort(), proxy.port());
    EXPECT_EQ(proxy.recorder().requests().size(), 1u);
}

TEST(TxHTTPRequestProxyTest, ScriptsThatCannotBeHadLeaveTheRequestDirect) {
    ScriptedHttpPeer direct(directReply);
    for (const std::string& script : {std::string("ftp://127.0.0.1/proxy.pac"), direct.baseUrl() + "/missing.pac",
                                      std::string("file:///nonexistent/proxy.pac")}) {
        auto request = requestFor(direct.baseUrl() + "/here");
        request->setPACurl(Url::parse(script));
        EXPECT_EQ(runToEnd(*request)->finished, 1) << script;
        EXPECT_EQ(responseText(*request), "direct") << script;
    }
}

TEST(TxHTTPRequestProxyTest, AScriptOfHalfAMebibyteIsTakenFromAFileOrOverHTTP) {
    ScriptedHttpPeer proxy(proxyResponder());
    const std::string script = std::string(500 << 10, '\n') + pacScript(proxy.port());
    ScriptedHttpPeer scripts([&](const RecordedRequest&) { return ScriptedReply::withLength(200, script); });
    TempDirectory folder;
    std::ofstream(folder / "proxy.pac", std::ios::binary) << script;
    for (const std::string& location : {scripts.baseUrl() + "/proxy.pac", "file://" + (folder / "proxy.pac")}) {
        auto request = requestFor(kOrigin);
        request->setPACurl(Url::parse(location));
        EXPECT_EQ(runToEnd(*request)->finished, 1) << location;
        EXPECT_EQ(responseText(*request), "via proxy http://origin.test:8080/page") << location;
    }
}

TEST(TxHTTPRequestProxyTest, AnEndlessScriptIsCutAtTheLimitAndTheRequestGoesDirect) {
    ScriptedHttpPeer direct(directReply);
    std::atomic<std::uint64_t> sent = 0;
    ScriptedHttpPeer endless([&](const RecordedRequest&) {
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n").stream([&](std::string& next) {
            next.assign(1 << 16, '/');
            sent += next.size();
            return true;
        });
    });
    TempDirectory folder;
    std::filesystem::create_symlink("/dev/zero", folder / "zero.pac");
    for (const std::string& location : {endless.baseUrl() + "/proxy.pac", "file://" + (folder / "zero.pac")}) {
        testing::internal::CaptureStderr();
        auto request = requestFor(direct.baseUrl() + "/here");
        request->setPACurl(Url::parse(location));
        EXPECT_EQ(runToEnd(*request)->finished, 1) << location;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(responseText(*request), "direct") << location;
        EXPECT_EQ(occurrences(log, location + " is larger than 4194304 bytes"), 1) << log;
    }
    EXPECT_LT(sent, 32u << 20) << "the endless script is read past its limit";
}

// The script throws with the address it was asked about, whose query is as
// secret as the script's own.
TEST(TxHTTPRequestProxyTest, AFailedScriptIsLoggedOnceAndNotRunAgainUntilItChanges) {
    ScriptedHttpPeer direct(directReply);
    static int runs = 0;
    std::mutex scriptLock;
    std::string script = "// run " + std::to_string(++runs) + "\n" +
                         "function FindProxyForURL(url, host) { throw 'no proxy for ' + url; }\n";
    ScriptedHttpPeer scripts([&](const RecordedRequest&) {
        std::lock_guard guard(scriptLock);
        return ScriptedReply::withLength(200, script);
    });
    const std::string location = "http://keeper:pa55word@127.0.0.1:" + std::to_string(scripts.port()) + "/proxy.pac";
    const auto requestDirect = [&] {
        auto request = requestFor(direct.baseUrl() + "/here?session=s3cret");
        request->setPACurl(Url::parse(location + "?ticket=t1cket"));
        EXPECT_EQ(runToEnd(*request)->finished, 1);
        EXPECT_EQ(responseText(*request), "direct");
    };
    testing::internal::CaptureStderr();
    requestDirect();
    const long faultsAfterFirstRun = childrensPageFaults();
    requestDirect();
    EXPECT_EQ(childrensPageFaults(), faultsAfterFirstRun) << "the failed script ran again";
    {
        std::lock_guard guard(scriptLock);
        script += "// changed\n";
    }
    requestDirect();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scripts.recorder().requests().size(), 3u);
    EXPECT_EQ(occurrences(log, "The proxy script failed (http://127.0.0.1:" + std::to_string(scripts.port()) +
                                   "/proxy.pac): requests go direct while it stays the same"),
              2)
        << log;
    for (const char* secret : {"pa55word", "t1cket", "s3cret"}) EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

TEST(TxHTTPRequestProxyTest, ScriptFetchRunsWhileTheQueueIsFull) {
    ScriptedHttpPeer stalled([](const RecordedRequest&) { return ScriptedReply().stall(); });
    ScriptedHttpPeer proxy(proxyResponder());
    ScriptedHttpPeer scripts([&](const RecordedRequest&) { return ScriptedReply::withLength(200, pacScript(proxy.port())); });
    std::vector<TxHTTPRequestRef> blockers;
    for (int i = 0; i < 3; ++i) {
        blockers.push_back(requestFor(stalled.baseUrl() + "/slow"));
        blockers.back()->startAsynchronous();
    }
    RunLoop::main().runUntil([&] { return stalled.recorder().requests().size() == 3; }, std::chrono::seconds(10));
    auto request = requestFor(kOrigin);
    request->setPACurl(Url::parse(scripts.baseUrl() + "/proxy.pac"));
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(TxHTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);
    for (const auto& blocker : blockers) blocker->clearDelegatesAndCancel();
    stalled.stop();
}

}  // namespace

namespace {

// Debian's tinyproxy between the request and nginx: plain and TLS requests
// reach the server through it, and its 407 is answered with proxy credentials.
class TxHTTPRequestRealProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
        if (!TinyProxyServer::available()) GTEST_SKIP() << TinyProxyServer::kMissingMessage;
        TxSessionStore::clearSession();
        nginx_ = std::make_unique<NginxServer>();
        nginx_->writeFile("note.txt", "through the proxy");
        TLSContext::setExtraTrustedAuthorityFile(nginx_->certificatePath());
    }
    void TearDown() override { TLSContext::setExtraTrustedAuthorityFile(""); }

    TxHTTPRequestRef throughProxy(const std::string& url, int port) {
        auto request = requestFor(url);
        request->setProxyHost("127.0.0.1");
        request->setProxyPort(port);
        return request;
    }
    std::unique_ptr<NginxServer> nginx_;
};

TEST_F(TxHTTPRequestRealProxyTest, PlainAndSecureRequestsReachTheServerThroughTheProxy) {
    TinyProxyServer proxy;
    for (const std::string& url : {nginx_->url("/note.txt"), nginx_->secureURL("/note.txt")}) {
        auto request = throughProxy(url, proxy.port());
        EXPECT_EQ(runToEnd(*request)->finished, 1) << url;
        EXPECT_EQ(responseText(*request), "through the proxy") << url;
    }
}

TEST_F(TxHTTPRequestRealProxyTest, ProxyCredentialsOpenTheTunnelAndStayWithTheProxy) {
    TinyProxyServer proxy("gate", "keeper");
    auto refused = throughProxy(nginx_->secureURL("/note.txt"), proxy.port());
    refused->setShouldPresentProxyAuthenticationDialog(false);
    runToEnd(*refused);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), TxErrorAuthentication);
    EXPECT_EQ(refused->proxyAuthenticationScheme(), "Basic");

    for (const std::string& url : {nginx_->secureURL("/note.txt"), nginx_->url("/note.txt")}) {
        auto request = throughProxy(url, proxy.port());
        request->setProxyUsername("gate");
        request->setProxyPassword("keeper");
        EXPECT_EQ(runToEnd(*request)->finished, 1) << url;
        EXPECT_EQ(responseText(*request), "through the proxy") << url;
    }
}

}  // namespace
