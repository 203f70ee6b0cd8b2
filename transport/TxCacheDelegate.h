#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;

// A response cache of the transport. Requests call it from the network
// thread; clearing the session may call it from any thread, so an
// implementation guards itself.
class TxCacheDelegate {
public:
    // Added to the stored response headers: the HTTP status (a number) and
    // the expiry (seconds since 1970), when one is known.
    static constexpr const char* kStatusCodeHeader = "X-TxHTTPRequest-Response-Status-Code";
    static constexpr const char* kExpiresHeader = "X-TxHTTPRequest-Expires";

    virtual ~TxCacheDelegate() = default;

    // The policy of requests whose own policy is CachePolicyDefault.
    virtual std::int32_t defaultCachePolicy() const = 0;
    // Until when the request's response counts as current; nullopt when unknown.
    virtual std::optional<Date> expiryDateForRequest(const TxHTTPRequest& request, double maxAge) = 0;
    virtual void updateExpiryForRequest(const TxHTTPRequest& request, double maxAge) = 0;
    virtual bool canUseCachedDataForRequest(const TxHTTPRequest& request) = 0;
    virtual void removeCachedDataForRequest(const TxHTTPRequest& request) = 0;
    virtual bool isCachedDataCurrentForRequest(const TxHTTPRequest& request) = 0;
    virtual void storeResponseForRequest(const TxHTTPRequest& request, double maxAge) = 0;
    virtual void removeCachedDataForURL(const Url& url) = 0;
    virtual DictRef cachedResponseHeadersForURL(const Url& url) = 0;
    virtual std::optional<Bytes> cachedResponseDataForURL(const Url& url) = 0;
    virtual std::optional<std::string> pathToCachedResponseDataForURL(const Url& url) = 0;
    virtual std::optional<std::string> pathToCachedResponseHeadersForURL(const Url& url) = 0;
    virtual std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(const TxHTTPRequest& request) = 0;
    virtual std::optional<std::string> pathToStoreCachedResponseDataForRequest(const TxHTTPRequest& request) = 0;
    virtual void clearCachedResponsesForStoragePolicy(std::int32_t storagePolicy) = 0;
};

}  // namespace velora::transport
