/*
 * Runs requests against a scripted peer with a download cache between them, and checks what is
 * stored, when the server is asked again and where the files go. A test usually fetches a path
 * once to fill the cache, fetches it again under some policy, and compares the peer's request
 * count with the body and the cache flag of the request. Time comes from a manual clock, so expiry
 * is reached by advancing it. Each test has its own folder, cache and peer, while the default
 * cache and the installed clock are shared state that TearDown resets.
 */
#include "transport/TxDownloadCache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "support/transport/QuietNetwork.h"
#include "support/transport/RequestReportRecorder.h"
#include "support/system/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"

using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// The double quotes belong to the tag's value, as HTTP requires, so the comparison with
// If-None-Match includes them.
constexpr const char* kEtag = "\"v1\"";

// Each path stands for one caching situation, and a path not listed gets a plain 200. Only
// /doc.php can answer 304, and it does so when the request sends the stored tag back.
ScriptedReply reply(const RecordedRequest& request) {
    if (request.path == "/doc.php") {
        if (request.header("If-None-Match") == kEtag) return ScriptedReply::withLength(304, "");
        return ScriptedReply::withLength(200, "document",
                                         {{"ETag", kEtag}, {"Last-Modified", "Tue, 05 Mar 2013 09:07:01 GMT"}});
    }
    if (request.path == "/fresh.JPG") return ScriptedReply::withLength(200, "picture", {{"Cache-Control", "max-age=60"}});
    if (request.path == "/no-store") return ScriptedReply::withLength(200, "x", {{"Cache-Control", "no-store"}});
    if (request.path == "/no-cache") return ScriptedReply::withLength(200, "x", {{"Pragma", "no-cache"}});
    if (request.path == "/private") return ScriptedReply::withLength(200, "x", {{"Cache-Control", "private, no-store"}});
    if (request.path == "/missing") return ScriptedReply::withLength(404, "none");
    if (request.path == "/moved") return ScriptedReply::withLength(302, "", {{"Location", "/doc.php"}});
    if (request.path == "/cookies") {
        return ScriptedReply::withLength(200, "with cookies",
                                         {{"Set-Cookie", "a=1; Expires=Sun, 06 Nov 2044 08:49:37 GMT"}, {"Set-Cookie", "b=2"}});
    }
    return ScriptedReply::withLength(200, "plain");
}

class TxDownloadCacheTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the folder outlasts the cache
    // that writes into it, and the manual clock is installed before the cache and the peer exist.
    TempDirectory folder;
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    std::shared_ptr<TxDownloadCache> cache = std::make_shared<TxDownloadCache>();
    ScriptedHttpPeer peer{reply};

    void SetUp() override { cache->setStoragePath(folder / "cache"); }
    // The clock is uninstalled last, since passPlannedChecks still works with it.
    void TearDown() override {
        TxHTTPRequest::setDefaultCache(nullptr);
        QuietNetwork::passPlannedChecks(*clock);
        Clock::install(nullptr);
    }

    Url urlFor(const std::string& path) { return *Url::parse(peer.baseUrl() + path); }

    // The request runs synchronously, so on return the reply is complete and the peer's count can
    // be compared at once.
    TxHTTPRequestRef fetch(const std::string& path, std::int32_t policy = CachePolicyDefault,
                           std::int32_t storage = CacheStorageSession) {
        auto request = TxHTTPRequest::requestWithURLUsingCache(urlFor(path), cache, policy);
        request->setCacheStoragePolicy(storage);
        request->startSynchronous();
        return request;
    }
    std::size_t requestsReceived() { return peer.recorder().count(); }
    // Looks for stored headers without sending a request, so asking does not change the peer's
    // count.
    bool isStored(const std::string& path) { return cache->cachedResponseHeadersForURL(urlFor(path)) != nullptr; }
};

TEST_F(TxDownloadCacheTest, StoredReplyIsServedAgainUnderEachPolicy) {
    ASSERT_EQ(responseText(*fetch("/doc.php")), "document");
    ASSERT_TRUE(isStored("/doc.php"));

    struct Case {
        std::int32_t policy;
        bool asksServer;
        const char* revalidation;
    };
    // The first two policies answer from the store alone, the next two send the stored tag and get
    // a 304, and no-read asks without a tag and gets the whole document again.
    for (const auto& each : {Case{CachePolicyPreferCache, false, ""}, Case{CachePolicyCacheOnly, false, ""},
                             Case{CachePolicyDefault, true, kEtag}, Case{CachePolicyRevalidateAlways, true, kEtag},
                             Case{CachePolicyNoRead, true, ""}}) {
        // The peer's count keeps growing through the loop, so each case is measured against the
        // count just before it.
        std::size_t before = requestsReceived();
        auto request = fetch("/doc.php", each.policy);
        SCOPED_TRACE(each.policy);
        EXPECT_FALSE(request->error());
        EXPECT_EQ(responseText(*request), "document");
        // Even when the peer answered 304, the caller sees the stored 200 and the stored body.
        EXPECT_EQ(request->responseStatusCode(), 200);
        ASSERT_EQ(requestsReceived(), before + (each.asksServer ? 1 : 0));
        if (each.asksServer) {
            EXPECT_EQ(peer.recorder().requests().back().header("If-None-Match"), each.revalidation);
        }
        // A revalidated reply counts as cached because its body came from the store; no-read alone
        // took the body from the network.
        EXPECT_EQ(request->didUseCachedResponse(), each.policy != CachePolicyNoRead);
    }
}

TEST_F(TxDownloadCacheTest, RevalidatedEntryGetsAFreshExpiry) {
    fetch("/doc.php");
    auto revalidated = TxHTTPRequest::requestWithURLUsingCache(urlFor("/doc.php"), cache);
    // The peer gives no max-age for this path, so the 30 seconds set here are what makes the entry
    // current after its 304.
    revalidated->setSecondsToCache(30);
    revalidated->startSynchronous();
    EXPECT_TRUE(revalidated->didUseCachedResponse());
    ASSERT_EQ(requestsReceived(), 2u);

    EXPECT_EQ(responseText(*fetch("/doc.php")), "document");
    EXPECT_EQ(requestsReceived(), 2u) << "current for 30 seconds";
    // 31 seconds is one past the lifetime, so the next fetch goes to the peer and makes the third
    // request.
    clock->advanceSeconds(31);
    fetch("/doc.php");
    EXPECT_EQ(requestsReceived(), 3u);
}

TEST_F(TxDownloadCacheTest, MaxAgeOfTheReplyRunsOnTheClock) {
    fetch("/fresh.JPG");
    std::string key = *TxDownloadCache::keyForURL(urlFor("/fresh.JPG"));
    // The file name is the key plus the extension of the URL, kept in its own case, and the
    // default storage of fetch puts it under the session folder.
    EXPECT_EQ(cache->pathToCachedResponseDataForURL(urlFor("/fresh.JPG")),
              folder / "cache" + "/SessionStore/" + key + ".JPG");

    // With max-age=60 the entry is still current at exactly 60 seconds and stale at 61, so the
    // count stays at 1 here and becomes 2 after one more second.
    clock->advanceSeconds(60);
    EXPECT_EQ(responseText(*fetch("/fresh.JPG")), "picture");
    EXPECT_EQ(requestsReceived(), 1u);
    clock->advanceSeconds(1);
    fetch("/fresh.JPG");
    EXPECT_EQ(requestsReceived(), 2u);
}

TEST_F(TxDownloadCacheTest, ServerAndStatusDecideWhatIsStored) {
    struct Case {
        const char* path;
        bool stored;
    };
    // The 404 is not kept but the 302 is, so a redirect can later be followed from the store.
    for (const auto& each : {Case{"/no-store", false}, Case{"/no-cache", false}, Case{"/private", true},
                             Case{"/missing", false}, Case{"/moved", true}}) {
        fetch(each.path);
        EXPECT_EQ(isStored(each.path), each.stored) << each.path;
    }
    // With the headers ignored, the same /no-store reply that was turned away above is now kept.
    cache->setShouldRespectCacheControlHeaders(false);
    fetch("/no-store");
    EXPECT_TRUE(isStored("/no-store"));
}

TEST_F(TxDownloadCacheTest, PostNeitherUsesNorFillsTheCache) {
    fetch("/doc.php");
    // The stored document and the prefer-cache policy would satisfy a GET without the network; the
    // POST still reaches the peer as the second request and ends with no cache attached.
    auto post = TxHTTPRequest::requestWithURLUsingCache(urlFor("/doc.php"), cache, CachePolicyPreferCache);
    post->setRequestMethod("POST");
    post->appendPostData(Bytes{'x'});
    post->startSynchronous();
    EXPECT_FALSE(post->didUseCachedResponse());
    EXPECT_EQ(requestsReceived(), 2u);
    EXPECT_FALSE(post->downloadCache());
}

TEST_F(TxDownloadCacheTest, FailedLoadFallsBackToTheCacheWhenAsked) {
    fetch("/doc.php");
    peer.stop();
    // The policies are flags that can be combined. No-read also rules out the fallback, so the
    // failure is reported although a stored copy exists.
    auto fallback = fetch("/doc.php", CachePolicyCacheOnFailure | CachePolicyNoRead);
    EXPECT_FALSE(fallback->didUseCachedResponse()) << "no-read wins";
    EXPECT_TRUE(fallback->error());

    // The peer is still stopped, so the body can come only from the store and the error is
    // cleared.
    auto rescued = fetch("/doc.php", CachePolicyCacheOnFailure);
    EXPECT_FALSE(rescued->error());
    EXPECT_TRUE(rescued->didUseCachedResponse());
    EXPECT_EQ(responseText(*rescued), "document");
}

TEST_F(TxDownloadCacheTest, DownloadToFileIsStoredAndAnsweredByPath) {
    auto download = TxHTTPRequest::requestWithURLUsingCache(urlFor("/doc.php"), cache);
    download->setDownloadDestinationPath(folder / "doc.php");
    download->startSynchronous();
    ASSERT_FALSE(download->error());
    // The body went to a file of the caller's choice, yet the cache holds its own copy of the
    // eight bytes.
    EXPECT_EQ(cache->cachedResponseDataForURL(urlFor("/doc.php")), (Bytes{'d', 'o', 'c', 'u', 'm', 'e', 'n', 't'}));

    auto again = TxHTTPRequest::requestWithURLUsingCache(urlFor("/doc.php"), cache, CachePolicyPreferCache);
    again->setDownloadDestinationPath(folder / "elsewhere");
    again->startSynchronous();
    // On a cache hit the request's destination is changed to the cache's own file, so a caller
    // must read the path back after the request instead of relying on the one it set.
    EXPECT_EQ(again->downloadDestinationPath(), cache->pathToCachedResponseDataForURL(urlFor("/doc.php")));
    EXPECT_EQ(again->contentLength(), 8u);
}

TEST_F(TxDownloadCacheTest, KeysAndFileNamesStayInsideTheCache) {
    // A trailing slash makes no difference to the key, so both forms of an address share one
    // entry.
    EXPECT_EQ(TxDownloadCache::keyForURL(*Url::parse("http://example.com/a/")),
              TxDownloadCache::keyForURL(*Url::parse("http://example.com/a")));
    EXPECT_EQ(TxDownloadCache::keyForURL(*Url::parse("http://example.com/"))->size(), 32u);

    struct Case {
        const char* path;
        const char* extension;
    };
    // An extension is kept only when it is fit for a stored file: JPG stays, while php, a folder
    // and an extension with encoded slashes all become html.
    for (const auto& each : {Case{"/index.php", "html"}, Case{"/folder/", "html"}, Case{"/photo.JPG", "JPG"},
                             Case{"/a.x%2F..%2F..%2Fescape", "html"}}) {
        auto request = TxHTTPRequest::requestWithURL(urlFor(each.path));
        auto path = cache->pathToStoreCachedResponseDataForRequest(*request);
        ASSERT_TRUE(path);
        EXPECT_EQ(std::filesystem::path(*path).extension().string(), std::string(".") + each.extension) << each.path;
        // The last case decodes to a path with "../" steps, so the resulting file must still lie
        // under the cache root.
        EXPECT_TRUE(FileManager::isInside(folder / "cache", *path));
    }
}

TEST_F(TxDownloadCacheTest, SessionEntriesLastUntilTheRootIsSetOrTheSessionCleared) {
    fetch("/doc.php", CachePolicyDefault, CacheStorageSession);
    fetch("/fresh.JPG", CachePolicyDefault, CacheStoragePermanent);
    // Setting the root, even to the same folder, empties the session store and leaves the
    // permanent one.
    cache->setStoragePath(folder / "cache");
    EXPECT_FALSE(isStored("/doc.php"));
    EXPECT_TRUE(isStored("/fresh.JPG"));

    fetch("/doc.php");
    // The cache is made the default before the session is cleared, and TearDown takes that setting
    // back.
    TxHTTPRequest::setDefaultCache(cache);
    TxSessionStore::clearSession();
    EXPECT_FALSE(isStored("/doc.php"));
    EXPECT_TRUE(isStored("/fresh.JPG"));
}

TEST_F(TxDownloadCacheTest, SettingsAndDirectoryFailures) {
    cache->setDefaultCachePolicy(CachePolicyDefault);
    // The default policy cannot stand for itself, so setting it selects revalidate-when-stale.
    EXPECT_EQ(cache->defaultCachePolicy(), CachePolicyRevalidateWhenStale);

    FileManager::defaultManager().writeAtomically(folder / "file", std::string_view("x"));
    try {
        // The root must be a directory or be creatable as one; a plain file in its place raises an
        // exception, and FAIL is reached only if none is thrown.
        cache->setStoragePath(folder / "file");
        FAIL() << "a file where the root should be";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.name(), TxDownloadCache::kFileExistsAtCachePath);
        EXPECT_EQ(failure.reason(), "Cannot create a directory for the cache at '" + folder / "file" +
                                        "', because a file already exists");
    }
}

}  // namespace

TEST_F(TxDownloadCacheTest, AStoredReplyLeadsOnAndBringsItsCookiesBack) {
    fetch("/moved");
    ASSERT_TRUE(isStored("/moved"));
    // The first fetch followed the redirect and so stored both /moved and /doc.php. Now the stored
    // 302 still counts as one redirect and leads to the document.
    auto redirected = fetch("/moved", CachePolicyPreferCache);
    EXPECT_FALSE(redirected->error());
    EXPECT_EQ(redirected->redirectCount(), 1);
    EXPECT_EQ(redirected->url()->path(), "/doc.php");
    EXPECT_EQ(responseText(*redirected), "document");

    fetch("/cookies");
    std::size_t before = requestsReceived();
    auto cached = fetch("/cookies", CachePolicyPreferCache);
    EXPECT_EQ(requestsReceived(), before);
    EXPECT_TRUE(cached->didUseCachedResponse());
    // The two Set-Cookie headers must come back as separate cookies in their order, the first with
    // its expiry, and the unchanged request count shows they came from the store.
    ASSERT_EQ(cached->responseCookies().size(), 2u);
    EXPECT_EQ(cached->responseCookies()[0]->name, "a");
    EXPECT_TRUE(cached->responseCookies()[0]->expires.has_value());
    EXPECT_EQ(cached->responseCookies()[1]->value, "2");
}
