#pragma once

#include <cstdint>

#include "transport/Namespace.h"

namespace velora::transport {

// How a request may use its response cache; the bits combine.
enum TxCachePolicy : std::int32_t {
    CachePolicyDefault = 0,
    CachePolicyNoRead = 1,
    CachePolicyNoWrite = 2,
    CachePolicyRevalidateWhenStale = 4,
    CachePolicyRevalidateAlways = 8,
    CachePolicyPreferCache = 16,
    CachePolicyCacheOnly = 32,
    CachePolicyCacheOnFailure = 64,
};

// Where a stored response lives: for this process only, or until removed.
enum TxCacheStoragePolicy : std::int32_t {
    CacheStorageSession = 0,
    CacheStoragePermanent = 1,
};

}  // namespace velora::transport
