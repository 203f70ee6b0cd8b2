// The request's cache steps against a cache that answers as told.
#include "transport/TxResponseCacheUse.h"

#include <gtest/gtest.h>

#include "transport/TxCachePolicy.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::transport;

namespace {

// Answers from plain fields that a test sets beforehand and counts the calls that would change the
// store. Both the "can use" and the "is current" questions give the same flag, so these tests do
// not tell them apart.
class ToldCache : public TxCacheDelegate {
public:
    bool usable = false;
    DictRef headers;
    std::optional<std::string> bodyPath;
    int expiryUpdates = 0;
    int stored = 0;

    // The policy a request falls back on while it has set none of its own.
    std::int32_t defaultCachePolicy() const override { return CachePolicyRevalidateAlways; }
    std::optional<Date> expiryDateForRequest(const TxHTTPRequest&, double) override { return std::nullopt; }
    void updateExpiryForRequest(const TxHTTPRequest&, double) override { ++expiryUpdates; }
    bool canUseCachedDataForRequest(const TxHTTPRequest&) override { return usable; }
    void removeCachedDataForRequest(const TxHTTPRequest&) override {}
    bool isCachedDataCurrentForRequest(const TxHTTPRequest&) override { return usable; }
    void storeResponseForRequest(const TxHTTPRequest&, double) override { ++stored; }
    void removeCachedDataForURL(const Url&) override {}
    DictRef cachedResponseHeadersForURL(const Url&) override { return headers; }
    std::optional<Bytes> cachedResponseDataForURL(const Url&) override { return std::nullopt; }
    std::optional<std::string> pathToCachedResponseDataForURL(const Url&) override { return bodyPath; }
    std::optional<std::string> pathToCachedResponseHeadersForURL(const Url&) override { return std::nullopt; }
    std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(const TxHTTPRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> pathToStoreCachedResponseDataForRequest(const TxHTTPRequest&) override {
        return std::nullopt;
    }
    void clearCachedResponsesForStoragePolicy(std::int32_t) override {}
};

class TxResponseCacheUseTest : public ::testing::Test {
protected:
    // Shared with the object under test, so a field changed here in the middle of a test affects
    // its next answer.
    std::shared_ptr<ToldCache> cache = std::make_shared<ToldCache>();
    TxResponseCacheUse use{cache};
    TxHTTPRequestRef request = TxHTTPRequest::requestWithURL(Url::parse("http://127.0.0.1/doc"));
    const Url url = *Url::parse("http://127.0.0.1/doc");
};

}  // namespace

TEST_F(TxResponseCacheUseTest, TheDefaultPolicyIsTheCachesAndItsValidatorsGoWithTheRequest) {
    // The stored "etag" is in lower case and is still found. It goes out as If-None-Match, and
    // Last-Modified as If-Modified-Since, both with their values unchanged.
    cache->headers = Dict::make({{"etag", Value("\"v1\"")}, {"Last-Modified", Value("Sun, 06 Nov 1994 08:49:37 GMT")}});
    EXPECT_FALSE(use.answersAtStart(*request));
    // No policy was set on this object, so the value comes from the cache's default.
    EXPECT_EQ(use.policy(), CachePolicyRevalidateAlways);
    DictRef validators = use.validatorHeaders(url);
    EXPECT_EQ(validators->get("If-None-Match").string(), "\"v1\"");
    EXPECT_EQ(validators->get("If-Modified-Since").string(), "Sun, 06 Nov 1994 08:49:37 GMT");

    use.setPolicy(CachePolicyPreferCache);
    // The same stored validators are now held back. The result is an empty dictionary, not null,
    // so the caller can use it without a check.
    EXPECT_EQ(use.validatorHeaders(url)->size(), 0u) << "no revalidation asked";
}

TEST_F(TxResponseCacheUseTest, AStoredReplyAnswersAfterHeadersWithAFreshExpiryAndOnFailureOnlyWhenAllowed) {
    EXPECT_FALSE(use.answersAfterHeaders(*request));
    cache->usable = true;
    EXPECT_TRUE(use.answersAfterHeaders(*request));
    // Using the stored reply after the headers renews its expiry once. The earlier refusal did not
    // count.
    EXPECT_EQ(cache->expiryUpdates, 1);
    // A usable stored reply is not enough after a failure: the policy must allow it, and the
    // default one here does not.
    EXPECT_FALSE(use.answersOnFailure(*request));
    use.setPolicy(CachePolicyCacheOnFailure);
    EXPECT_TRUE(use.answersOnFailure(*request));
}

TEST_F(TxResponseCacheUseTest, OnlyAGetUsesTheCacheAndAStoredReplyNeedsHeadersAndABody) {
    // Headers without a body path are no stored reply. An empty dictionary does count as headers,
    // as the check after the path is set shows.
    cache->headers = Dict::make();
    EXPECT_FALSE(use.storedReply(url));
    // The test makes no file here, because storedReply passes on the path the cache names without
    // reading it.
    cache->bodyPath = "/cache/doc.body";
    ASSERT_TRUE(use.storedReply(url));
    EXPECT_EQ(use.storedReply(url)->bodyPath, "/cache/doc.body");

    use.store(*request);
    EXPECT_EQ(cache->stored, 1);
    // Any method but GET drops the cache from this object, so the later questions answer no,
    // although the cache still holds headers and a path.
    use.forgetUnlessGet("POST");
    EXPECT_EQ(use.cache(), nullptr);
    EXPECT_FALSE(use.answersAtStart(*request));
    EXPECT_FALSE(use.storedReply(url));
}
