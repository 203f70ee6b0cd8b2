#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/URLConnection.h"
#include "platform/net/URLProtocol.h"
#include "transport/TxResponseOptions.h"
#include "transport/WvCachedData.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Keeps what the document viewer loads: a plain "http" load is answered from
// its archived copy in the Caches directory when there is one (replayed, never
// refreshed); otherwise it is loaded through a connection of its own, passed
// on as it arrives and archived when it completes or redirects. A failed load
// leaves no copy. Runs on the loading thread; one object serves one load.
//
// A copy's file is named by the SHA-256 digest of the whole address, so two
// addresses never share one, and no address can name a path outside the
// folder. A load longer than kLargestCopy is passed on but not kept: its
// bytes are not held in memory to be archived.
class WvCachingURLProtocol : public URLProtocol, public URLConnectionDelegate {
public:
    static constexpr const char* kClassName = "WvCachingURLProtocol";
    static constexpr std::size_t kLargestCopy = TxResponseOptions::kDefaultMaxDataLength;
    // Marks the protocol's own network request, so it is not handed back here.
    static constexpr const char* kMarkerHeader = "X-WvCache";
    static constexpr const char* kHandledScheme = "http";

    static bool canInitWithRequest(const URLRequest& request);
    static URLRequest canonicalRequestForRequest(const URLRequest& request) { return request; }
    static std::string cachePathForRequest(const URLRequest& request);
    // The address, cache policy, time-out and header fields; not the method or body.
    static URLRequest mutableCopyWorkaround(const URLRequest& request);

    WvCachingURLProtocol(const URLRequest& request, std::shared_ptr<URLProtocolClient> client);

    void startLoading() override;
    void stopLoading() override;
    // True when the request's host cannot be reached.
    bool useCache() const;

    std::optional<URLRequest> willSendRequest(URLConnection& connection, const URLRequest& request,
                                              const URLResponseRef& redirectResponse) override;
    void didReceiveResponse(URLConnection& connection, const URLResponseRef& response) override;
    void didReceiveData(URLConnection& connection, const Bytes& data) override;
    void didFailWithError(URLConnection& connection, const ErrorRef& error) override;
    void didFinishLoading(URLConnection& connection) override;

private:
    URLConnectionRef connection_;
    std::optional<Bytes> data_;
    bool keepsCopy_ = true;
    URLResponseRef response_;

    void appendData(const Bytes& data);
    void replay(const WvCachedData& cached);
    void archive(const URLResponseRef& response, URLRequestRef redirectRequest) const;
    void dropLoad();
};

}  // namespace velora::transport
