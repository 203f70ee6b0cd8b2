/*
 * Keeps one cache pointer for the process behind a mutex, in a holder made on first use and never
 * destroyed.
 */
#include "transport/TxDefaultCache.h"

#include <mutex>

#include "transport/Namespace.h"

namespace velora::transport {

namespace {

struct DefaultCache {
    std::mutex lock;
    std::shared_ptr<TxCacheDelegate> cache;
};

DefaultCache& defaultCache() {
    static auto* shared = new DefaultCache();  // for the process
    return *shared;
}

}  // namespace

// The caller shares ownership, so its cache outlives a later setCache().
std::shared_ptr<TxCacheDelegate> TxDefaultCache::cache() {
    std::lock_guard guard(defaultCache().lock);
    return defaultCache().cache;
}

void TxDefaultCache::setCache(std::shared_ptr<TxCacheDelegate> cache) {
    std::lock_guard guard(defaultCache().lock);
    defaultCache().cache = std::move(cache);
}

}  // namespace velora::transport
