#pragma once

#include <memory>

#include "transport/TxCacheDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The response cache that new requests take unless given their own, for the
// whole process; none until set. Clearing the session empties its session
// entries. Any thread (one lock).
class TxDefaultCache {
public:
    static std::shared_ptr<TxCacheDelegate> cache();
    static void setCache(std::shared_ptr<TxCacheDelegate> cache);
};

}  // namespace velora::transport
