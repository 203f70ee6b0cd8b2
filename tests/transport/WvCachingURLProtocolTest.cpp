/*
 * Drives the caching URL protocol through real loads against a scripted local peer. The fixture
 * points the data directory at a temporary one and registers the protocol class, so an ordinary
 * load passes through it and leaves a copy on disk. Tests then count the peer's requests to tell
 * whether a later load was answered from the copy or from the network, and look at the copy's path
 * directly. Others call the protocol's static functions or its reachability check without loading
 * anything.
 */
#include "transport/WvCachingURLProtocol.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/system/TempDirectory.h"
#include "support/net/URLLoadRecorder.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

class WvCachingURLProtocolTest : public ::testing::Test {
protected:
    // A fresh directory for each test, so no copy made by one test can answer a load in another.
    TempDirectory data;
    ScriptedHttpPeer peer{[](const RecordedRequest& request) { return reply(request); }};

    // The data directory has to be set before the first load, because the paths of the copies lie
    // under the caches directory derived from it.
    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        URLProtocol::registerClass(URLProtocol::classOf<WvCachingURLProtocol>());
    }
    // Registration, flags source and data directory are process-wide, so each is undone here.
    // Otherwise later tests in the same binary would load through this protocol or see made-up
    // reachability.
    void TearDown() override {
        URLProtocol::unregisterClass(WvCachingURLProtocol::kClassName);
        NetworkFlagsSource::install(nullptr);
        Paths::setDataDirectory("");
    }

    // Paths other than the three special ones get the HTML document, which is also where /moved
    // leads. The handler keeps no state, so a repeated request gets the same answer and the
    // request count alone shows who answered.
    static ScriptedReply reply(const RecordedRequest& request) {
        if (request.path == "/moved") return ScriptedReply::withLength(302, "", {{"Location", "/document"}});
        if (request.path == "/missing") return ScriptedReply::withLength(404, "no such page");
        if (request.path == "/broken") return ScriptedReply::withLength(200, "0123456789").dropAfter(45);
        return ScriptedReply::withLength(200, "<html>document</html>", {{"Content-Type", "text/html"}});
    }

    // Checks only that the load came to an end in time, not that it succeeded; callers look at the
    // recorder's finished or error themselves, as the /broken test does.
    std::shared_ptr<URLLoadRecorder> load(const std::string& path) {
        auto recorder = std::make_shared<URLLoadRecorder>();
        EXPECT_TRUE(recorder->load(urlRequestFor(peer.baseUrl() + path)));
        return recorder;
    }
    bool hasCopy(const std::string& path) {
        return std::filesystem::exists(WvCachingURLProtocol::cachePathForRequest(urlRequestFor(peer.baseUrl() + path)));
    }
};

TEST_F(WvCachingURLProtocolTest, SecondLoadOfflineIsAnsweredFromTheArchive) {
    auto first = load("/document");
    ASSERT_TRUE(first->finished);
    ASSERT_EQ(peer.recorder().count(), 1u);
    // The request that the protocol sends on carries the marker. Since marked requests are refused
    // by canInitWithRequest, the inner load is not taken by the protocol again, which would
    // otherwise recurse.
    EXPECT_TRUE(peer.recorder().requests()[0].hasHeader(WvCachingURLProtocol::kMarkerHeader));

    // With the peer stopped and the reachability flags at 0, the second load has nowhere to get
    // its body but the archive.
    peer.stop();
    ManualNetworkFlagsSource::install(0);
    // Made only to ask useCache; it has no client and is never started.
    WvCachingURLProtocol probe(urlRequestFor(peer.baseUrl() + "/document"), nullptr);
    EXPECT_TRUE(probe.useCache());

    auto second = load("/document");
    ASSERT_TRUE(second->finished);
    EXPECT_EQ(second->body(), "<html>document</html>");
    EXPECT_EQ(second->response->statusCode(), 200);
    EXPECT_EQ(second->response->mimeType(), "text/html");
    // The archived response must bring back its URL as well as status, type and body, so that a
    // client cannot tell the two loads apart by it.
    EXPECT_EQ(second->response->url(), first->response->url());
}

TEST_F(WvCachingURLProtocolTest, ReachableHostDoesNotAskForTheCache) {
    ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
    WvCachingURLProtocol probe(urlRequestFor(peer.baseUrl() + "/document"), nullptr);
    EXPECT_FALSE(probe.useCache());
}

TEST_F(WvCachingURLProtocolTest, TakesOnlyPlainHttpWithoutTheMarker) {
    struct Case {
        const char* url;
        bool marked;
        bool taken;
    };
    // The first and third cases share one URL and differ only in the marker, so the marker alone
    // turns taken into refused. The other two are refused for their scheme.
    for (const auto& each : {Case{"http://example.com/a", false, true}, Case{"https://example.com/a", false, false},
                             Case{"http://example.com/a", true, false}, Case{"ftp://example.com/a", false, false}}) {
        URLRequest request = urlRequestFor(each.url);
        if (each.marked) request.setValueForHTTPHeaderField("", WvCachingURLProtocol::kMarkerHeader);
        EXPECT_EQ(WvCachingURLProtocol::canInitWithRequest(request), each.taken) << each.url << " " << each.marked;
    }
}

TEST_F(WvCachingURLProtocolTest, RedirectIsReplayedWithoutTheNetwork) {
    auto first = load("/moved");
    ASSERT_TRUE(first->finished);
    EXPECT_EQ(first->body(), "<html>document</html>");
    // One request for /moved and one for /document, to which the 302 leads.
    ASSERT_EQ(peer.recorder().count(), 2u);
    EXPECT_TRUE(hasCopy("/moved"));

    auto second = load("/moved");
    ASSERT_TRUE(second->finished);
    EXPECT_EQ(second->body(), "<html>document</html>");
    // A replayed redirect still reaches the client as one: the first send is the original request,
    // the second the redirected one with its 302. The peer's count stays at 2, so neither step
    // went out.
    ASSERT_EQ(second->sends.size(), 2u);
    EXPECT_EQ(second->sends[1].redirectStatus, 302);
    EXPECT_EQ(second->sends[1].url, peer.baseUrl() + "/document");
    EXPECT_EQ(peer.recorder().count(), 2u);
}

TEST_F(WvCachingURLProtocolTest, EveryCompletedLoadIsKeptWhateverItsStatus) {
    // The peer keeps running, so the final count of 1 shows that the second load was answered from
    // the stored 404 and not by asking again.
    load("/missing");
    auto again = load("/missing");
    EXPECT_EQ(again->response->statusCode(), 404);
    EXPECT_EQ(again->body(), "no such page");
    EXPECT_EQ(peer.recorder().count(), 1u);
}

TEST_F(WvCachingURLProtocolTest, FailedLoadLeavesNoCopy) {
    auto failed = load("/broken");
    EXPECT_TRUE(failed->error);
    EXPECT_FALSE(hasCopy("/broken"));
    // Had the first, broken load left something behind, this one could have been answered from it;
    // the count of 2 shows it went to the peer.
    load("/broken");
    EXPECT_EQ(peer.recorder().count(), 2u);
}

// A load too large to hold in memory for its copy is passed on whole, not kept.
TEST_F(WvCachingURLProtocolTest, ALoadLargerThanACopyMayBeIsPassedOnButNotKept) {
    // One byte over the limit, the smallest body that must not be kept. It is declared before the
    // peer whose handler refers to it, so it outlives that peer.
    const std::string body(WvCachingURLProtocol::kLargestCopy + 1, 'x');
    ScriptedHttpPeer large([&](const RecordedRequest&) { return ScriptedReply::withLength(200, body); });
    const URLRequest request = urlRequestFor(large.baseUrl() + "/large");
    auto recorder = std::make_shared<URLLoadRecorder>();
    recorder->connection = URLConnection::connectionWithRequest(request, recorder);
    // Longer than a recorder's load waits: the body is large.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->finished || recorder->error; }, std::chrono::minutes(1)));
    EXPECT_TRUE(recorder->finished);
    EXPECT_EQ(recorder->data.size(), body.size());
    EXPECT_FALSE(std::filesystem::exists(WvCachingURLProtocol::cachePathForRequest(request)));
}

TEST_F(WvCachingURLProtocolTest, DamagedArchiveCountsAsNoCopy) {
    std::string path = WvCachingURLProtocol::cachePathForRequest(urlRequestFor(peer.baseUrl() + "/document"));
    // Plants the bad file where the copy would be, before any load. The load must then go to the
    // peer and finish as if the file were not there.
    FileManager::defaultManager().writeAtomically(path, std::string_view("not an archive"));
    EXPECT_TRUE(load("/document")->finished);
    EXPECT_EQ(peer.recorder().count(), 1u);
}

TEST_F(WvCachingURLProtocolTest, CopyFilesAreNamedByADigestInsideTheCaches) {
    // The dots in the address would climb out of the caches directory if the path were built from
    // the URL's text. A name of 64 characters made from a digest leaves nothing of that text in
    // the path.
    std::string plain = WvCachingURLProtocol::cachePathForRequest(urlRequestFor("http://example.com/../../etc/passwd"));
    std::string other = WvCachingURLProtocol::cachePathForRequest(urlRequestFor("http://example.com/a"));
    EXPECT_TRUE(FileManager::isInside(Paths::cachesDirectory(), plain));
    EXPECT_EQ(std::filesystem::path(plain).filename().string().size(), 64u);
    EXPECT_NE(plain, other);
}

TEST_F(WvCachingURLProtocolTest, WorkaroundCopyKeepsAddressPolicyTimeOutAndHeadersOnly) {
    // Each field is set away from its default, so a field that was copied can be told from one
    // left alone: method and body must come back as defaults, while policy 2, timeout 7 and
    // X-Field must survive.
    URLRequest request = urlRequestFor("http://example.com/a");
    request.setHTTPMethod("POST");
    request.setHTTPBody(Bytes{1});
    request.setCachePolicy(2);
    request.setTimeoutInterval(7);
    request.setValueForHTTPHeaderField("v", "X-Field");

    URLRequest copy = WvCachingURLProtocol::mutableCopyWorkaround(request);
    EXPECT_EQ(copy.url(), request.url());
    EXPECT_EQ(copy.httpMethod(), URLRequest::kDefaultMethod);
    EXPECT_TRUE(copy.httpBody().empty());
    EXPECT_EQ(copy.cachePolicy(), 2);
    EXPECT_EQ(copy.timeoutInterval(), 7);
    EXPECT_EQ(copy.valueForHTTPHeaderField("X-Field"), "v");
}

}  // namespace
