#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "transport/TxCacheDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

// How one request uses its response cache (GET only): a stored reply may
// answer before anything is sent, after the reply's headers (a 304, or an
// unchanged reply), or in place of a failure (with CachePolicyCacheOnFailure);
// when the policy revalidates, the stored validators go with the request; a
// fresh reply is stored. The cache itself decides what is current. Owned by
// one request: settings belong to the configuring thread until start, the
// steps run on the network thread under the request's lock.
class TxResponseCacheUse {
public:
    // A stored reply: its headers and where its body lies.
    struct StoredReply {
        DictRef headers;
        std::string bodyPath;
    };

    explicit TxResponseCacheUse(std::shared_ptr<TxCacheDelegate> cache) : cache_(std::move(cache)) {}

    const std::shared_ptr<TxCacheDelegate>& cache() const { return cache_; }
    void setCache(std::shared_ptr<TxCacheDelegate> cache) { cache_ = std::move(cache); }
    std::int32_t policy() const { return policy_; }
    void setPolicy(std::int32_t policy) { policy_ = policy; }
    std::int32_t storagePolicy() const { return storagePolicy_; }
    void setStoragePolicy(std::int32_t policy) { storagePolicy_ = policy; }
    double secondsToCache() const { return secondsToCache_; }
    void setSecondsToCache(double seconds) { secondsToCache_ = seconds; }
    bool didUseCachedResponse() const { return didUseCachedResponse_; }
    void setDidUseCachedResponse(bool used) { didUseCachedResponse_ = used; }

    // Only GET requests use a cache.
    void forgetUnlessGet(const std::string& method);
    // Whether the stored reply answers at once; the default policy becomes the cache's.
    bool answersAtStart(const TxHTTPRequest& request);
    // "If-None-Match" and "If-Modified-Since" from the stored reply, when the policy revalidates.
    DictRef validatorHeaders(const Url& url) const;
    // Whether the stored reply stands in for the one whose headers just came;
    // its expiry is renewed then.
    bool answersAfterHeaders(const TxHTTPRequest& request);
    bool answersOnFailure(const TxHTTPRequest& request) const;
    std::optional<StoredReply> storedReply(const Url& url) const;
    void store(const TxHTTPRequest& request) const;

private:
    std::shared_ptr<TxCacheDelegate> cache_;
    std::int32_t policy_ = 0;
    std::int32_t storagePolicy_ = 0;
    double secondsToCache_ = 0;
    std::atomic<bool> didUseCachedResponse_{false};
};

}  // namespace velora::transport
