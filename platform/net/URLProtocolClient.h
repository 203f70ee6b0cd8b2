#pragma once

#include <memory>

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class URLProtocol;

// Whether the loading system's own cache may keep a reply.
enum URLCacheStoragePolicy : int {
    URLCacheStorageAllowed = 0,
    URLCacheStorageAllowedInMemoryOnly = 1,
    URLCacheStorageNotAllowed = 2,
};

// What a URL protocol tells the loading system about its load, on the thread
// the load runs on. After didFailWithError, didFinishLoading or
// wasRedirectedToRequest the protocol reports nothing more.
class URLProtocolClient {
public:
    virtual ~URLProtocolClient() = default;

    // The loading system starts a new load for `request` (when its caller
    // agrees) and stops this one.
    virtual void wasRedirectedToRequest(URLProtocol& protocol, const URLRequest& request,
                                        const URLResponseRef& redirectResponse) = 0;
    virtual void didReceiveResponse(URLProtocol& protocol, const URLResponseRef& response,
                                    URLCacheStoragePolicy policy) = 0;
    virtual void didLoadData(URLProtocol& protocol, const Bytes& data) = 0;
    virtual void didFinishLoading(URLProtocol& protocol) = 0;
    virtual void didFailWithError(URLProtocol& protocol, const ErrorRef& error) = 0;
};

}  // namespace velora::platform::net
