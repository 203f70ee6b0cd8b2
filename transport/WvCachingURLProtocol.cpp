/*
 * Answers a load from its archive when there is one, and otherwise runs it over a connection while
 * collecting the bytes to archive. startLoading picks the path; on the network path the delegate
 * callbacks pass each event to the client and build up response_ and data_, which didFinishLoading
 * archives before dropLoad clears them. Archives are filed under the address of the original
 * request, also when the load is redirected.
 */
#include "transport/WvCachingURLProtocol.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "transport/Reachability.h"
#include "transport/Namespace.h"

namespace velora::transport {

bool WvCachingURLProtocol::canInitWithRequest(const URLRequest& request) {
    return request.url().scheme() == kHandledScheme && !request.valueForHTTPHeaderField(kMarkerHeader);
}

std::string WvCachingURLProtocol::cachePathForRequest(const URLRequest& request) {
    auto digest = Digest::sha256(Digest::bytesOf(request.url().absoluteString()));
    return Paths::cachesDirectory() + "/" + Hex::encode(digest, Hex::Case::Lower);
}

URLRequest WvCachingURLProtocol::mutableCopyWorkaround(const URLRequest& request) {
    URLRequest copy(request.url());
    copy.setCachePolicy(request.cachePolicy());
    copy.setTimeoutInterval(request.timeoutInterval());
    for (const auto& [name, value] : request.allHTTPHeaderFields()) copy.setValueForHTTPHeaderField(value.string(), name);
    return copy;
}

WvCachingURLProtocol::WvCachingURLProtocol(const URLRequest& request, std::shared_ptr<URLProtocolClient> client)
    : URLProtocol(request, std::move(client)) {}

void WvCachingURLProtocol::startLoading() {
    auto cached = KeyedUnarchiver::unarchiveObjectWithFile(cachePathForRequest(request())).objectAs<WvCachedData>();
    // A file that does not yield a WvCachedData gives null here, so the load goes to the network
    // as if there were no copy.
    if (cached) {
        replay(*cached);
        return;
    }
    URLRequest networkRequest = mutableCopyWorkaround(request());
    // canInitWithRequest turns down a request that carries this header. Without it the
    // connection's own request would come back to this class and start another load.
    networkRequest.setValueForHTTPHeaderField("", kMarkerHeader);
    // Shares ownership with this object while pointing at its delegate base, so a holder of the
    // delegate keeps the whole protocol object alive.
    std::shared_ptr<URLConnectionDelegate> self(shared_from_this(), this);
    connection_ = URLConnection::connectionWithRequest(networkRequest, self);
}

void WvCachingURLProtocol::replay(const WvCachedData& cached) {
    // A redirect is replayed as a redirect alone: the client gets the new request, and no body or
    // finish follows.
    if (cached.redirectRequest()) {
        client()->wasRedirectedToRequest(*this, *cached.redirectRequest(), cached.response());
        return;
    }
    client()->didReceiveResponse(*this, cached.response(), URLCacheStorageNotAllowed);
    client()->didLoadData(*this, cached.data());
    client()->didFinishLoading(*this);
}

void WvCachingURLProtocol::stopLoading() {
    if (connection_) connection_->cancel();
}

bool WvCachingURLProtocol::useCache() const {
    auto reachability = Reachability::reachabilityWithHostName(request().url().host());
    return reachability && reachability->currentReachabilityStatus() == ReachabilityStatusNone;
}

std::optional<URLRequest> WvCachingURLProtocol::willSendRequest(URLConnection&, const URLRequest& request,
                                                                const URLResponseRef& redirectResponse) {
    // Without a redirect response this is the connection's first request, which goes out
    // unchanged, marker included.
    if (!redirectResponse) return request;
    auto redirect = std::make_shared<URLRequest>(mutableCopyWorkaround(request));
    // The client's copy loses the marker, so that the request it makes for the new address can be
    // handled, and cached, by this class again.
    redirect->setValueForHTTPHeaderField(std::nullopt, kMarkerHeader);
    archive(redirectResponse, redirect);
    client()->wasRedirectedToRequest(*this, *redirect, redirectResponse);
    return request;
}

void WvCachingURLProtocol::didReceiveResponse(URLConnection&, const URLResponseRef& response) {
    response_ = response;
    client()->didReceiveResponse(*this, response, URLCacheStorageNotAllowed);
}

void WvCachingURLProtocol::didReceiveData(URLConnection&, const Bytes& data) {
    client()->didLoadData(*this, data);
    appendData(data);
}

void WvCachingURLProtocol::appendData(const Bytes& data) {
    if (!keepsCopy_) return;
    if (data_ && data_->size() + data.size() > kLargestCopy) {
        // Once the sum passes kLargestCopy the bytes so far are freed, and the flag stays false:
        // later chunks are still passed on, but didFinishLoading archives nothing. A sum equal to
        // the limit is kept.
        keepsCopy_ = false;
        data_.reset();
        return;
    }
    if (!data_) data_ = data;
    else data_->insert(data_->end(), data.begin(), data.end());
}

void WvCachingURLProtocol::didFailWithError(URLConnection&, const ErrorRef& error) {
    client()->didFailWithError(*this, error);
    dropLoad();
}

void WvCachingURLProtocol::didFinishLoading(URLConnection&) {
    client()->didFinishLoading(*this);
    if (keepsCopy_) archive(response_, nullptr);
    dropLoad();
}

void WvCachingURLProtocol::archive(const URLResponseRef& response, URLRequestRef redirectRequest) const {
    if (!response) return;
    // data_ is unset until the first chunk arrives, so a redirect or a reply without a body is
    // archived with empty bytes.
    auto cached = std::make_shared<WvCachedData>(data_.value_or(Bytes{}), response, std::move(redirectRequest));
    KeyedArchiver::archiveRootObject(Value(cached), cachePathForRequest(request()));
}

void WvCachingURLProtocol::dropLoad() {
    connection_.reset();
    data_.reset();
    response_.reset();
}

}  // namespace velora::transport
